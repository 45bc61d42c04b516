#include "machine/terminal/console/consoles.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

namespace machine::terminal {

Consoles::~Consoles() {
  HangUpAll();
}

win32::ConsoleStart Consoles::Start(win32::SpawnRequest program, std::string_view commandLine) {
  std::optional<Pty> pty = OpenPty(DesktopConsole::kRows, DesktopConsole::kColumns);
  if (!pty) return win32::ConsoleStart{-1, errno, std::nullopt, nullptr};
  program.terminal = pty->slave;
  // The console speaks what libvterm understands, whatever the host terminal is.
  std::erase_if(program.environment, [](const std::string& e) { return e.starts_with("TERM="); });
  program.environment.push_back("TERM=xterm-256color");
  auto window = std::make_unique<ConsoleWindow>(std::move(*pty), std::string(commandLine),
                                                DesktopConsole::kRows, DesktopConsole::kColumns);
  const win32::Spawned spawned = win32::SpawnProgram(program);
  if (spawned.pid < 0) return win32::ConsoleStart{-1, spawned.error, std::nullopt, nullptr};
  window->Started(spawned.pid);
  lastStart_.clear();
  const WindowId id = nextId_++;
  windows_.emplace_back(id, std::move(window));
  changed_.push_back(id);
  std::weak_ptr<Consoles*> self = self_;
  return win32::ConsoleStart{spawned.pid, 0, std::nullopt, [self, id](uint32_t exitCode) {
                               const std::shared_ptr<Consoles*> consoles = self.lock();
                               if (!consoles) return;
                               ConsoleWindow* w = (*consoles)->Find(id);
                               if (w == nullptr) return;
                               w->Ended(exitCode);
                               (*consoles)->changed_.push_back(id);
                               // Nothing else would show that it ran at all.
                               if (w->EndedSilently() && id == (*consoles)->nextId_ - 1) {
                                 (*consoles)->lastStart_ =
                                     w->CommandLine() + ": exit " + std::to_string(exitCode);
                               }
                             }};
}

void Consoles::AddSources(EventLoop& loop) {
  for (int fd : closed_) loop.Forget(fd);
  closed_.clear();
  hangUps_.KillOverdue();
  for (const auto& entry : windows_) {
    const WindowId id = entry.first;
    const ConsoleWindow& window = *entry.second;
    const short events = static_cast<short>(POLLIN | (window.InputWaiting() ? POLLOUT : 0));
    loop.Add(window.OutputFd(), events, [this, id](short revents) {
      ConsoleWindow* w = Find(id);
      if (w == nullptr) return;
      if (revents & POLLOUT) w->SendInput();
      if (revents & ~POLLOUT) {
        w->ReadOutput();
        changed_.push_back(id);
      }
    });
  }
  if (children_ != nullptr) {
    loop.Add(children_->ReadyFd(), POLLIN, [this](short) { children_->ReapEnded(); });
  }
}

std::vector<WindowId> Consoles::Ids() const {
  std::vector<WindowId> ids;
  for (const auto& [id, w] : windows_) ids.push_back(id);
  if (trace_) ids.push_back(traceId_);
  return ids;
}

std::vector<WindowId> Consoles::TakeChanged() {
  std::vector<WindowId> ids = std::exchange(changed_, {});
  // The trace is fed from outside the loop, so it is looked at every turn.
  if (trace_) ids.push_back(traceId_);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

std::shared_ptr<TraceWindow> Consoles::OpenTrace() {
  if (!trace_) {
    trace_ = std::make_shared<TraceWindow>();
    traceId_ = nextId_++;
  }
  return trace_;
}

DesktopConsole* Consoles::Console(WindowId id) {
  if (trace_ && id == traceId_) return trace_.get();
  return Find(id);
}

const DesktopConsole* Consoles::Console(WindowId id) const {
  if (trace_ && id == traceId_) return trace_.get();
  return Find(id);
}

ConsoleScreen* Consoles::ScreenOf(WindowId id) {
  if (trace_ && id == traceId_) return &trace_->Screen();
  ConsoleWindow* w = Find(id);
  return w == nullptr ? nullptr : &w->Screen();
}

ConsoleWindow* Consoles::Find(WindowId id) {
  const auto it = std::lower_bound(windows_.begin(), windows_.end(), id,
                                   [](const auto& w, WindowId key) { return w.first < key; });
  return it == windows_.end() || it->first != id ? nullptr : it->second.get();
}

const ConsoleWindow* Consoles::Find(WindowId id) const {
  const auto it = std::lower_bound(windows_.begin(), windows_.end(), id,
                                   [](const auto& w, WindowId key) { return w.first < key; });
  return it == windows_.end() || it->first != id ? nullptr : it->second.get();
}

void Consoles::Close(WindowId id) {
  if (trace_ && id == traceId_) trace_.reset();
  if (ConsoleWindow* w = Find(id)) {
    hangUps_.HangUp(w->Group());
    if (w->OutputFd() >= 0) closed_.push_back(w->OutputFd());
  }
  std::erase_if(windows_, [id](const auto& w) { return w.first == id; });
}

void Consoles::HangUpAll() {
  for (auto& [id, window] : windows_) hangUps_.HangUp(window->Group());
}

void Consoles::EndAll(std::chrono::milliseconds within) {
  // Members of a group are not all our children, so their going is looked at this often.
  constexpr int kLookMs = 20;
  HangUpAll();
  hangUps_.CutGraceTo(HangUps::Clock::now() + within);
  while (true) {
    if (children_ != nullptr) children_->ReapEnded();
    hangUps_.KillOverdue();
    if (hangUps_.Empty()) break;
    pollfd fd{children_ != nullptr ? children_->ReadyFd() : -1, POLLIN, 0};
    poll(&fd, 1, std::min(hangUps_.MillisecondsToNext(), kLookMs));
  }
  if (children_ != nullptr) children_->ReapEnded();
}

bool Consoles::AnyRunning() const {
  for (const auto& [id, window] : windows_)
    if (window->Running()) return true;
  return false;
}

}  // namespace machine::terminal
