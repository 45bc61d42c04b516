#include "machine/terminal/console/event_loop.h"

#include <poll.h>

namespace machine::terminal {

void EventLoop::Add(int fd, short events, Handler handler) {
  if (fd >= 0) sources_.push_back(Source{fd, events, std::move(handler)});
}

bool EventLoop::Run(int timeoutMs) {
  std::vector<Source> sources = std::move(sources_);
  sources_.clear();
  std::vector<pollfd> fds;
  fds.reserve(sources.size());
  for (const Source& s : sources) fds.push_back(pollfd{s.fd, s.events, 0});
  if (poll(fds.data(), fds.size(), timeoutMs) <= 0) return false;
  for (size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents != 0) sources[i].handler(fds[i].revents);
  }
  return true;
}

}  // namespace machine::terminal
