// One wait over everything the desktop answers to: terminal input, every console's pty, the
// machine's children and the end watch. A few sources are given afresh for each wait, so that
// one that has gone simply is not given again; the consoles' ptys are kept from one wait to the
// next until forgotten. The kernel keeps the set watched (epoll), so a wait costs what is ready
// and what changed, not every source there is: fifty idle consoles cost a key nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include <sys/epoll.h>

namespace machine::terminal {

class EventLoop {
 public:
  using Handler = std::function<void(short revents)>;

  EventLoop();
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // For the next wait, with poll's events; ignored when `fd` is negative.
  void Add(int fd, short events, Handler handler);
  // For every wait from now until `Forget(fd)`, or with new events and handler when kept
  // already: many sources that seldom change, such as the consoles, then cost a wait nothing.
  void Keep(int fd, short events, Handler handler);
  // `fd` closes (or has closed), or is kept no more: its number may come back for another file,
  // which is then watched anew.
  void Forget(int fd);
  // Waits up to `timeoutMs` (-1: without limit) until a source is ready, runs the handlers of
  // those that are (with poll's revents), and forgets the sources given. False when the wait was
  // interrupted or timed out.
  bool Run(int timeoutMs);

 private:
  struct Source {
    int fd;
    short events;
    Handler handler;
  };
  struct Watched {
    uint32_t events = 0;
    uint64_t turn = 0;  // the last wait it was given for
  };
  struct Kept {
    short events;
    Handler handler;
    bool watched;  // by epoll; else the waits poll
  };
  // Brings the kernel's set to the sources given; false when it cannot watch one of them (a
  // regular file, or no epoll at all), which poll then waits for.
  bool Watch(const std::vector<Source>& sources);
  static bool Poll(const std::vector<Source>& sources, int timeoutMs);
  bool Wait(const std::vector<Source>& sources, std::vector<epoll_event>& ready, int timeoutMs);
  // Puts `fd` in epoll's set with `events`, or changes its events there; false when it cannot.
  bool Register(int fd, uint32_t events, bool known);

  int epoll_ = -1;
  std::vector<Source> sources_, spareSources_;
  std::vector<epoll_event> spareReady_;
  std::unordered_map<int, Watched> watched_;
  std::unordered_map<int, Kept> kept_;
  size_t keptUnwatched_ = 0;
  uint64_t turn_ = 0;
};

}  // namespace machine::terminal
