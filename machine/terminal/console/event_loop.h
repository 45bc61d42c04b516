// One wait over everything the desktop answers to: terminal input, every console's pty, the
// machine's children and the end watch. Sources are given afresh for each wait, so that a pty
// that has closed or a window that has gone simply is not given again.
#pragma once

#include <functional>
#include <vector>

namespace machine::terminal {

class EventLoop {
 public:
  using Handler = std::function<void(short revents)>;

  // Ignored when `fd` is negative.
  void Add(int fd, short events, Handler handler);
  // Waits up to `timeoutMs` (-1: without limit) until a source is ready, runs the handlers of
  // those that are, and forgets every source. False when the wait was interrupted or timed out.
  bool Run(int timeoutMs);

 private:
  struct Source {
    int fd;
    short events;
    Handler handler;
  };
  std::vector<Source> sources_;
};

}  // namespace machine::terminal
