// A started program's console: the master side of its pty, the screen libvterm keeps of what it
// writes, its command line and whether it still runs. Its place on the desktop is the window
// manager's.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "machine/terminal/console/console_screen.h"
#include "machine/terminal/console/program_input.h"
#include "machine/terminal/console/pty.h"
#include "machine/terminal/desktop/desktop_console.h"

namespace machine::terminal {

class ConsoleWindow final : public DesktopConsole {
 public:
  ConsoleWindow(Pty pty, std::string commandLine, int rows, int columns);
  ConsoleWindow(const ConsoleWindow&) = delete;
  ConsoleWindow& operator=(const ConsoleWindow&) = delete;

  void Started(pid_t pid);
  void Ended(uint32_t exitCode);

  // The master side while the program's side may still write; -1 once it has closed.
  int OutputFd() const { return outputOpen_ ? pty_.master.Get() : -1; }
  // Reads what waits on the pty into the screen, at most kReadBudget bytes, so that a program
  // that writes without pause leaves the loop its turns; closes the output at its end.
  void ReadOutput();
  static constexpr size_t kReadBudget = size_t{64} * 1024;
  // The key, as the program's terminal sends it, on its way.
  void Type(const Key& key) override;
  bool WantsMouse() const override { return screen_.WantsMouse(); }
  bool WantsAllMotion() const override { return screen_.WantsAllMotion(); }
  bool AlternateScreen() const override { return screen_.AlternateScreen(); }
  int ScreenRows() const override { return screen_.Rows(); }
  void SendMouse(const Mouse& m, int row, int column) override;
  void Paste(std::string_view text) override;
  std::string Text(int line, int from, int to) const override {
    return screen_.Text(line, from, to);
  }
  // Whether keys wait to go to the program, and sends what it will take of them.
  bool InputWaiting() const { return !toProgram_.Empty(); }
  const ProgramInput& Input() const { return toProgram_; }
  void SendInput();
  // Called when a send leaves keys waiting, for the pty to be watched until it takes them.
  void OnInputWaiting(std::function<void()> hook) { onInputWaiting_ = std::move(hook); }

  bool Running() const override { return !exitCode_; }
  std::optional<uint32_t> ExitCode() const override { return exitCode_; }
  bool WroteAnything() const override { return wrote_; }
  bool TakeNews() override { return std::exchange(news_, false); }
  Clock::time_point StartedAt() const override { return startedAt_; }
  bool EndedSilently() const override;
  Extent BufferExtent() const override;

  std::string Caption() const override;
  std::string CommandLine() const override { return commandLine_; }
  ConsoleScreen& Screen() { return screen_; }
  const ConsoleScreen& Screen() const { return screen_; }
  // The screen and the pty take the new size; the program gets SIGWINCH.
  void Resize(int rows, int columns) override;
  // The program's process group (its own session's), -1 before it started.
  pid_t Group() const { return pid_; }

 private:
  Pty pty_;
  std::string commandLine_;
  ConsoleScreen screen_;
  ProgramInput toProgram_;
  std::function<void()> onInputWaiting_;
  pid_t pid_ = -1;
  bool outputOpen_ = true;
  bool wrote_ = false;
  bool news_ = false;
  std::optional<uint32_t> exitCode_;
  Clock::time_point startedAt_ = Clock::now(), endedAt_;
};

}  // namespace machine::terminal
