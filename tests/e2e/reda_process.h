// The real reda binary as a child process: its standard input, output and error on pipes, its
// working folder and environment given, so a test sees exactly what a user would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// The binary under test (set by the build).
std::string RedaBinary();

struct Launch {
  std::vector<std::string> args;  // after the program name
  std::string cwd;                // the host folder reda starts in
  std::vector<std::string> env;   // NAME=VALUE, the child's whole environment
};

struct Outcome {
  std::string out, err;
  int exitCode = -1;  // -1 when the child died of a signal
  int signal = 0;
};

class RedaProcess {
 public:
  explicit RedaProcess(const Launch& launch);
  ~RedaProcess();
  RedaProcess(const RedaProcess&) = delete;
  RedaProcess& operator=(const RedaProcess&) = delete;

  void Write(std::string_view text);
  void CloseInput();
  // Collects output until standard output holds `text`; false when the child ended or the time
  // ran out first.
  bool WaitForOutput(std::string_view text, std::chrono::milliseconds timeout);
  void Signal(int signal);
  // Reads both outputs to their end and reaps the child; a child still running after `timeout`
  // is killed and the test fails. The input is closed first, so that the child sees its end,
  // unless the child is to end of its own accord (after a signal) with its input still open.
  enum class Input { Close, KeepOpen };
  Outcome Finish(Input input = Input::Close,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  // Reads whatever is ready within `timeout`; false once both outputs are at their end.
  bool Pump(std::chrono::milliseconds timeout);

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  Outcome outcome_;
};

// Runs reda with `input` on standard input (closed after it) to its end.
Outcome RunReda(const Launch& launch, std::string_view input);

}  // namespace e2e
