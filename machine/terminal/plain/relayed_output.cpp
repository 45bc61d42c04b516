#include "machine/terminal/plain/relayed_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace machine::terminal {

RelayedOutput::~RelayedOutput() {
  Relay();
  for (const Pipe& p : pipes_) close(p.fd);
}

win32::ConsoleStart RelayedOutput::Start(win32::SpawnRequest program, std::string_view) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return win32::ConsoleStart{-1, errno, std::nullopt, nullptr};
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  program.outputFd = ends[1];
  const win32::Spawned spawned = win32::SpawnProgram(program);
  close(ends[1]);
  if (spawned.pid < 0) {
    close(ends[0]);
    return win32::ConsoleStart{-1, spawned.error, std::nullopt, nullptr};
  }
  pipes_.push_back(Pipe{ends[0], VisibleText{}});
  return win32::ConsoleStart{spawned.pid, 0, std::nullopt, nullptr};
}

void RelayedOutput::AddFds(std::vector<pollfd>& fds) const {
  for (const Pipe& p : pipes_) fds.push_back(pollfd{p.fd, POLLIN, 0});
}

void RelayedOutput::Relay() {
  std::erase_if(pipes_, [this](Pipe& p) {
    char buffer[16384];
    size_t budget = kReadBudget;
    while (budget > 0) {
      const ssize_t n = read(p.fd, buffer, std::min(sizeof buffer, budget));
      if (n > 0) {
        budget -= static_cast<size_t>(n);
        show_(p.filter.Filter(std::string_view(buffer, static_cast<size_t>(n))));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return false;
      close(p.fd);  // every writer has gone
      return true;
    }
    return false;
  });
}

void RelayedOutput::Drain(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  Relay();
  while (!pipes_.empty()) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    std::vector<pollfd> fds;
    AddFds(fds);
    poll(fds.data(), fds.size(), static_cast<int>(left.count()));
    Relay();
  }
}

}  // namespace machine::terminal
