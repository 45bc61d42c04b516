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
  window->OnInputWaiting([this, id] { recheck_.insert(id); });
  windows_.push_back(Entry{id, std::move(window)});
  changed_.insert(id);
  recheck_.insert(id);
  std::weak_ptr<Consoles*> self = self_;
  return win32::ConsoleStart{spawned.pid, 0, std::nullopt, [self, id](uint32_t exitCode) {
                               const std::shared_ptr<Consoles*> consoles = self.lock();
                               if (!consoles) return;
                               ConsoleWindow* w = (*consoles)->Find(id);
                               if (w == nullptr) return;
                               w->Ended(exitCode);
                               (*consoles)->changed_.insert(id);
                               (*consoles)->recheck_.insert(id);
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
  for (WindowId id : std::exchange(recheck_, {})) {
    Entry* found = EntryOf(id);
    if (found == nullptr) continue;
    Entry& entry = *found;
    const ConsoleWindow& window = *entry.window;
    const int fd = window.OutputFd();
    const short events = static_cast<short>(POLLIN | (window.InputWaiting() ? POLLOUT : 0));
    if (entry.keptFd >= 0 && fd != entry.keptFd) loop.Forget(entry.keptFd);
    entry.keptFd = fd;
    if (fd < 0) continue;
    loop.Keep(fd, events, [this, id](short revents) {
      ConsoleWindow* w = Find(id);
      if (w == nullptr) return;
      if (revents & POLLOUT) w->SendInput();
      if (revents & ~POLLOUT) {
        w->ReadOutput();
        changed_.insert(id);
      }
      recheck_.insert(id);  // its output may have closed, its keys gone or answers come
    });
  }
  if (children_ != nullptr) {
    loop.Add(children_->ReadyFd(), POLLIN, [this](short) { children_->ReapEnded(); });
  }
}

std::vector<WindowId> Consoles::Ids() const {
  std::vector<WindowId> ids;
  for (const Entry& entry : windows_) ids.push_back(entry.id);
  if (trace_) ids.push_back(traceId_);
  return ids;
}

std::vector<WindowId> Consoles::TakeChanged() {
  // The trace is fed from outside the loop, so it is looked at every turn.
  if (trace_) changed_.insert(traceId_);
  const std::set<WindowId> ids = std::exchange(changed_, {});
  return std::vector<WindowId>(ids.begin(), ids.end());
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

Consoles::Entry* Consoles::EntryOf(WindowId id) {
  return const_cast<Entry*>(std::as_const(*this).EntryOf(id));
}

const Consoles::Entry* Consoles::EntryOf(WindowId id) const {
  const auto it = std::lower_bound(windows_.begin(), windows_.end(), id,
                                   [](const Entry& w, WindowId key) { return w.id < key; });
  return it == windows_.end() || it->id != id ? nullptr : &*it;
}

ConsoleWindow* Consoles::Find(WindowId id) {
  Entry* entry = EntryOf(id);
  return entry == nullptr ? nullptr : entry->window.get();
}

const ConsoleWindow* Consoles::Find(WindowId id) const {
  const Entry* entry = EntryOf(id);
  return entry == nullptr ? nullptr : entry->window.get();
}

void Consoles::Close(WindowId id) {
  if (trace_ && id == traceId_) trace_.reset();
  const auto it =
      std::find_if(windows_.begin(), windows_.end(), [id](const Entry& w) { return w.id == id; });
  if (it == windows_.end()) return;
  hangUps_.HangUp(it->window->Group());
  if (it->keptFd >= 0) closed_.push_back(it->keptFd);
  windows_.erase(it);
}

void Consoles::HangUpAll() {
  for (const Entry& entry : windows_) hangUps_.HangUp(entry.window->Group());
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
  for (const Entry& entry : windows_)
    if (entry.window->Running()) return true;
  return false;
}

}  // namespace machine::terminal
