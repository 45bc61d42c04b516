// The one waiter for every started process: each running child is watched through a pidfd, all
// of them behind one epoll descriptor that an event loop polls with its other inputs. Whoever
// looks at the children (a start, a handle's query, the loop) reaps those that have ended.
#pragma once

#include <sys/types.h>

#include <memory>
#include <vector>

#include "machine/win32/process/child.h"
#include "machine/win32/process/console_host.h"

namespace machine::win32 {

class Children final : public ChildEnds {
 public:
  Children() = default;
  ~Children() override;
  Children(const Children&) = delete;
  Children& operator=(const Children&) = delete;

  // Watches a process just started; null with errno set when it cannot be watched, the process
  // then killed and reaped, so that no child runs unwatched.
  std::shared_ptr<Child> Adopt(pid_t pid, Child::EndHandler onEnd);

  int ReadyFd() const override { return epoll_; }
  void ReapEnded() override;
  size_t Running() const override { return running_.size(); }

 private:
  int epoll_ = -1;
  std::vector<std::shared_ptr<Child>> running_;
};

}  // namespace machine::win32
