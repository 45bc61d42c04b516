#include "machine/win32/process/children.h"

#include <signal.h>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace machine::win32 {
namespace {

// By its system call: glibc's header declares it without C linkage for C++.
int OpenPidFd(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

void KillAndReap(pid_t pid) {
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

Children::~Children() {
  if (epoll_ >= 0) close(epoll_);
}

std::shared_ptr<Child> Children::Adopt(pid_t pid, Child::EndHandler onEnd) {
  if (epoll_ < 0) epoll_ = epoll_create1(EPOLL_CLOEXEC);
  const int pidFd = epoll_ < 0 ? -1 : OpenPidFd(pid);
  epoll_event event{};
  event.events = EPOLLIN;
  if (pidFd < 0 || epoll_ctl(epoll_, EPOLL_CTL_ADD, pidFd, &event) != 0) {
    const int error = errno;
    if (pidFd >= 0) close(pidFd);
    KillAndReap(pid);
    if (onEnd) onEnd(128u + SIGKILL);  // the console lets go of it
    errno = error;
    return nullptr;
  }
  auto child = std::make_shared<Child>(pid, pidFd, std::move(onEnd));
  running_.push_back(child);
  return child;
}

void Children::ReapEnded() {
  // Reaping closes a child's pidfd, which takes it out of the epoll set; the set itself is only
  // a wake-up, so what it reports is not read one by one.
  std::erase_if(running_, [](const std::shared_ptr<Child>& child) { return child->Reap(); });
}

}  // namespace machine::win32
