#include "machine/win32/process/child.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace machine::win32 {

Child::~Child() {
  if (Reap(false)) return;
  std::thread([pid = pid_] {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

bool Child::Reap(bool block) {
  if (exitCode_) return true;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  if (r < 0) {
    // Not our child any more (reaped by someone else): it has ended, its code unknown.
    exitCode_ = 0xFFFFFFFF;
  } else {
    exitCode_ = WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status))
                                  : 128u + static_cast<uint32_t>(WTERMSIG(status));
  }
  return true;
}

std::optional<uint32_t> Child::ExitCode() {
  Reap(false);
  return exitCode_;
}

bool Child::Wait(uint32_t milliseconds) {
  if (milliseconds == INFINITE) return Reap(true);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  std::chrono::microseconds pause(200);
  while (!Reap(false)) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
  return true;
}

}  // namespace machine::win32
