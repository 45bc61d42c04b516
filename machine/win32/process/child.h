// A started host process as its handles see it. Children (children.h) watches every one that
// runs and reaps it once it ends, so no host thread waits for a child and none is left a zombie
// while the machine looks at its children.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace machine::win32 {

inline constexpr uint32_t INFINITE = 0xFFFFFFFF;

class Child {
 public:
  // Called once with the exit code when the process has been reaped.
  using EndHandler = std::function<void(uint32_t exitCode)>;

  Child(pid_t pid, int pidFd, EndHandler onEnd);
  // A start that ran no host process (a console host that only records it): ended already.
  static std::shared_ptr<Child> Finished(pid_t pid, uint32_t exitCode);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }
  // The exit code once the process has ended, nullopt while it runs. A process ended by a
  // signal gives 128 plus the signal's number, as a shell shows it.
  std::optional<uint32_t> ExitCode();
  // Waits up to `milliseconds` (INFINITE: without limit) for the process to end; true once it
  // has.
  bool Wait(uint32_t milliseconds);
  // Reaps the process if it has ended, without waiting; true once it has.
  bool Reap();

 private:
  pid_t pid_;
  int pidFd_;  // readable once the process has ended; -1 once reaped
  EndHandler onEnd_;
  std::optional<uint32_t> exitCode_;
};

}  // namespace machine::win32
