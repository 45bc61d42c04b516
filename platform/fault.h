// A fault of the machine itself: a far pointer that does not translate, a stack that does not
// balance, a call to an address that holds no code. It ends the task with a clear message.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class MachineFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void RaiseFault(const std::string& message);

// The program's end (Runtime::Halt) after its exit hooks ran; unwinds out of the task.
struct TaskEnded {
  int exitCode;
};

}  // namespace platform
