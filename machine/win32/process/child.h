// A started host process. Every child is reaped exactly once: by a wait or an exit-code query
// that sees it ended, or, when the last reference goes while it still runs, by a thread that
// waits for it, so no child is left a zombie.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace machine::win32 {

inline constexpr uint32_t INFINITE = 0xFFFFFFFF;

class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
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

 private:
  // True once reaped; `block` waits for the end.
  bool Reap(bool block);

  pid_t pid_;
  std::optional<uint32_t> exitCode_;
};

}  // namespace machine::win32
