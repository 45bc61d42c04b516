#include "machine/terminal/console/event_loop.h"

#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace machine::terminal {
namespace {

uint32_t EpollEvents(short events) {
  return ((events & POLLIN) ? EPOLLIN : 0u) | ((events & POLLOUT) ? EPOLLOUT : 0u) |
         ((events & POLLPRI) ? EPOLLPRI : 0u);
}

short PollEvents(uint32_t events) {
  return static_cast<short>(
      ((events & EPOLLIN) ? POLLIN : 0) | ((events & EPOLLOUT) ? POLLOUT : 0) |
      ((events & EPOLLPRI) ? POLLPRI : 0) | ((events & EPOLLERR) ? POLLERR : 0) |
      ((events & EPOLLHUP) ? POLLHUP : 0));
}

}  // namespace

EventLoop::EventLoop() : epoll_(epoll_create1(EPOLL_CLOEXEC)) {}

EventLoop::~EventLoop() {
  if (epoll_ >= 0) close(epoll_);
}

void EventLoop::Add(int fd, short events, Handler handler) {
  if (fd >= 0) sources_.push_back(Source{fd, events, std::move(handler)});
}

void EventLoop::Keep(int fd, short events, Handler handler) {
  if (fd < 0) return;
  const auto it = kept_.find(fd);
  if (it != kept_.end() && it->second.events == events) {
    it->second.handler = std::move(handler);
    return;
  }
  const bool known = it != kept_.end() && it->second.watched;
  const bool watched = Register(fd, EpollEvents(events), known);
  if (it != kept_.end()) {
    if (!it->second.watched) --keptUnwatched_;
    it->second = Kept{events, std::move(handler), watched};
  } else {
    kept_.emplace(fd, Kept{events, std::move(handler), watched});
  }
  if (!watched) ++keptUnwatched_;
}

void EventLoop::Forget(int fd) {
  bool registered = watched_.erase(fd) > 0;
  if (const auto it = kept_.find(fd); it != kept_.end()) {
    registered = registered || it->second.watched;
    if (!it->second.watched) --keptUnwatched_;
    kept_.erase(it);
  }
  if (registered) epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
}

bool EventLoop::Register(int fd, uint32_t events, bool known) {
  epoll_event event{};
  event.events = events;
  event.data.fd = fd;
  int result = epoll_ctl(epoll_, known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &event);
  // The kernel forgets a file once it is closed, and a number may come back for another.
  if (result != 0 && errno == (known ? ENOENT : EEXIST)) {
    result = epoll_ctl(epoll_, known ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &event);
  }
  return result == 0;
}

bool EventLoop::Watch(const std::vector<Source>& sources) {
  ++turn_;
  bool all = true;
  for (const Source& s : sources) {
    const uint32_t events = EpollEvents(s.events);
    const auto it = watched_.find(s.fd);
    if (it != watched_.end() && it->second.events == events) {
      it->second.turn = turn_;
      continue;
    }
    const bool known = it != watched_.end();
    if (!Register(s.fd, events, known)) {
      if (known) watched_.erase(it);
      all = false;
      continue;
    }
    watched_[s.fd] = Watched{events, turn_};
  }
  for (auto it = watched_.begin(); it != watched_.end();) {
    if (it->second.turn == turn_) {
      ++it;
      continue;
    }
    epoll_ctl(epoll_, EPOLL_CTL_DEL, it->first, nullptr);
    it = watched_.erase(it);
  }
  return all;
}

bool EventLoop::Poll(const std::vector<Source>& sources, int timeoutMs) {
  std::vector<pollfd> fds;
  fds.reserve(sources.size());
  for (const Source& s : sources) fds.push_back(pollfd{s.fd, s.events, 0});
  if (poll(fds.data(), fds.size(), timeoutMs) <= 0) return false;
  for (size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents != 0) sources[i].handler(fds[i].revents);
  }
  return true;
}

bool EventLoop::Run(int timeoutMs) {
  // Handlers may give sources for the next wait. The vectors keep their room from turn to turn,
  // and a wait that a handler runs takes spares of its own.
  std::vector<Source> sources = std::exchange(sources_, std::move(spareSources_));
  std::vector<epoll_event> ready = std::move(spareReady_);
  const bool ran = Wait(sources, ready, timeoutMs);
  sources.clear();
  spareSources_ = std::move(sources);
  spareReady_ = std::move(ready);
  return ran;
}

bool EventLoop::Wait(const std::vector<Source>& sources, std::vector<epoll_event>& ready,
                     int timeoutMs) {
  if (!Watch(sources) || keptUnwatched_ > 0) {
    std::vector<Source> all = sources;
    for (const auto& [fd, kept] : kept_) all.push_back(Source{fd, kept.events, kept.handler});
    return Poll(all, timeoutMs);
  }
  ready.resize(std::max<size_t>(sources.size() + kept_.size(), 1));
  const int n = epoll_wait(epoll_, ready.data(), static_cast<int>(ready.size()), timeoutMs);
  if (n <= 0) return false;
  for (int k = 0; k < n; ++k) {
    const epoll_event& event = ready[static_cast<size_t>(k)];
    const short revents = PollEvents(event.events);
    const auto source = std::find_if(sources.begin(), sources.end(),
                                     [&event](const Source& s) { return s.fd == event.data.fd; });
    if (source != sources.end()) {
      source->handler(revents);
    } else if (const auto kept = kept_.find(event.data.fd); kept != kept_.end()) {
      // A copy: the handler may forget its own source.
      const Handler handler = kept->second.handler;
      handler(revents);
    }
  }
  return true;
}

}  // namespace machine::terminal
