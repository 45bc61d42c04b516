#include "machine/win32/process/child.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace machine::win32 {

Child::Child(pid_t pid, int pidFd, EndHandler onEnd)
    : pid_(pid), pidFd_(pidFd), onEnd_(std::move(onEnd)) {}

std::shared_ptr<Child> Child::Finished(pid_t pid, uint32_t exitCode) {
  auto child = std::make_shared<Child>(pid, -1, nullptr);
  child->exitCode_ = exitCode;
  return child;
}

Child::~Child() {
  if (pidFd_ >= 0) close(pidFd_);
}

bool Child::Reap() {
  if (exitCode_) return true;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  if (r < 0) {
    // Not our child any more (reaped by someone else): it has ended, its code unknown.
    exitCode_ = 0xFFFFFFFF;
  } else {
    exitCode_ = WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status))
                                  : 128u + static_cast<uint32_t>(WTERMSIG(status));
  }
  close(pidFd_);
  pidFd_ = -1;
  if (onEnd_) {
    EndHandler handler = std::move(onEnd_);
    handler(*exitCode_);
  }
  return true;
}

std::optional<uint32_t> Child::ExitCode() {
  Reap();
  return exitCode_;
}

bool Child::Wait(uint32_t milliseconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (!Reap()) {
    int timeout = -1;
    if (milliseconds != INFINITE) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      timeout = static_cast<int>(left);
    }
    pollfd fd{pidFd_, POLLIN, 0};
    if (poll(&fd, 1, timeout) < 0 && errno != EINTR) return Reap();
  }
  return true;
}

}  // namespace machine::win32
