// Started programs' output where reda's standard error is a terminal: each program writes to a
// pipe of its own, and what comes through is shown on standard error with its control
// characters in caret notation, as the program's own output is, so that no started program can
// set the title, switch screens or turn on mouse reporting there. Where standard error is a
// file or a pipe, programs write to it directly and their bytes go as they are.
#pragma once

#include <poll.h>

#include <chrono>
#include <functional>
#include <string_view>
#include <vector>

#include "machine/terminal/window/visible_text.h"
#include "machine/win32/process/console_host.h"

namespace machine::terminal {

class RelayedOutput final : public win32::ConsoleHost {
 public:
  using Show = std::function<void(std::string_view)>;
  // `show` gets the escaped text, `tell` what became of a failed start.
  RelayedOutput(Show show, Show tell) : show_(std::move(show)), tell_(std::move(tell)) {}
  // Shows what is left and closes the pipes: a program still writing then gets EPIPE.
  ~RelayedOutput() override;
  RelayedOutput(const RelayedOutput&) = delete;
  RelayedOutput& operator=(const RelayedOutput&) = delete;

  void StartFailed(std::string_view outcome) override { tell_(outcome); }
  void Watch(win32::ChildEnds& children) override { children_ = &children; }
  win32::ConsoleStart Start(win32::SpawnRequest program, std::string_view commandLine) override;
  win32::ChildEnds* Children() const { return children_; }

  // The pipes still open, for a wait.
  void AddFds(std::vector<pollfd>& fds) const;
  // Shows what waits on every pipe (a bounded amount of each), without waiting; closes those
  // whose writers have all gone.
  void Relay();
  // Relays until every pipe has ended or `limit` has passed: what a program that has just ended
  // wrote still shows when reda ends after it.
  void Drain(std::chrono::milliseconds limit);

  static constexpr size_t kReadBudget = size_t{64} * 1024;

 private:
  struct Pipe {
    int fd;
    VisibleText filter;
  };
  Show show_, tell_;
  std::vector<Pipe> pipes_;
  win32::ChildEnds* children_ = nullptr;
};

}  // namespace machine::terminal
