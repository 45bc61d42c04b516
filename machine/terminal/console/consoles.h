// The console windows of started programs, as the desktop's console host: a program starts on
// a pty of its own, and its console window is kept here until the desktop lets it go. Which of
// them are on the screen is the desktop's choice (a program that ends at once without writing
// never shows).
#pragma once

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "machine/terminal/console/console_window.h"
#include "machine/terminal/console/event_loop.h"
#include "machine/terminal/console/hang_ups.h"
#include "machine/terminal/console/trace_window.h"
#include "machine/terminal/desktop/desktop_console.h"
#include "machine/win32/process/console_host.h"

namespace machine::terminal {

class Consoles final : public win32::ConsoleHost, public DesktopConsoles {
 public:
  Consoles() = default;
  // Hangs up every program still on one of them.
  ~Consoles() override;

  void Watch(win32::ChildEnds& children) override { children_ = &children; }
  win32::ConsoleStart Start(win32::SpawnRequest program, std::string_view commandLine) override;
  void StartFailed(std::string_view outcome) override { lastStart_ = outcome; }
  std::string_view LastStart() const override { return lastStart_; }

  // Every console's output and waiting keys, and the children's ends, for the next wait; kills
  // what is left of programs hung up whose grace is over. The loop keeps a console's source from
  // one wait to the next, and is told only what changed.
  void AddSources(EventLoop& loop);
  // Until the next hung-up program's grace ends, -1 with none.
  int MillisecondsToNextKill() const { return hangUps_.MillisecondsToNext(); }
  ConsoleWindow* Find(WindowId id);
  const ConsoleWindow* Find(WindowId id) const;
  bool Empty() const { return windows_.empty() && !trace_; }
  // The window of the relay trace's live view, with an id of its own.
  std::shared_ptr<TraceWindow> OpenTrace();
  // The screen a window shows: a console's or the trace's.
  ConsoleScreen* ScreenOf(WindowId id);
  std::vector<WindowId> Ids() const;
  std::vector<WindowId> TakeChanged() override;
  DesktopConsole* Console(WindowId id) override;
  const DesktopConsole* Console(WindowId id) const override;
  // The window goes; its program's process group gets SIGHUP, and SIGKILL after the grace.
  void Close(WindowId id) override;
  void HangUpAll();
  // Before reda goes: every program hung up, reaped as they end, and what is left of them after
  // their grace, or `within` at most, killed, so that none outlives reda.
  void EndAll(std::chrono::milliseconds within);
  bool AnyRunning() const;

  static constexpr WindowId kFirstId = 1;  // below it: the program's own window

 private:
  struct Entry {
    WindowId id;
    std::unique_ptr<ConsoleWindow> window;
    int keptFd = -1;  // what the event loop keeps watching for it
  };
  // By id, which grows with every start: a frame looks every window up several times.
  std::vector<Entry> windows_;
  Entry* EntryOf(WindowId id);
  const Entry* EntryOf(WindowId id) const;
  std::vector<int> closed_;  // the ptys of windows gone since the last wait, for it to forget
  std::set<WindowId> changed_;
  // Consoles whose pty the loop may need to watch for other events: started, read, written to,
  // or left with keys waiting since the last wait.
  std::set<WindowId> recheck_;
  WindowId nextId_ = kFirstId;
  std::string lastStart_;
  std::shared_ptr<TraceWindow> trace_;
  WindowId traceId_ = kNoWindow;
  win32::ChildEnds* children_ = nullptr;
  HangUps hangUps_;
  // The end handlers hold it weakly: the children may be reaped after the consoles have gone.
  std::shared_ptr<Consoles*> self_ = std::make_shared<Consoles*>(this);
};

}  // namespace machine::terminal
