// A started program's console: the master side of its pty, the screen libvterm keeps of what it
// writes, its command line and whether it still runs. Its place on the desktop is the window
// manager's.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "machine/terminal/console/console_screen.h"
#include "machine/terminal/console/program_input.h"
#include "machine/terminal/console/pty.h"

namespace machine::terminal {

class ConsoleWindow {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kDefaultRows = 25, kDefaultColumns = 80;

  ConsoleWindow(Pty pty, std::string commandLine, int rows, int columns);
  ~ConsoleWindow();
  ConsoleWindow(const ConsoleWindow&) = delete;
  ConsoleWindow& operator=(const ConsoleWindow&) = delete;

  void Started(pid_t pid);
  void Ended(uint32_t exitCode);

  // The master side while the program's side may still write; -1 once it has closed.
  int OutputFd() const { return outputOpen_ ? pty_.master : -1; }
  // Reads what waits on the pty into the screen, at most kReadBudget bytes, so that a program
  // that writes without pause leaves the loop its turns; closes the output at its end.
  void ReadOutput();
  static constexpr size_t kReadBudget = 64 * 1024;
  // Bytes typed as they are, past the terminal's keyboard encoding.
  void Type(std::string_view bytes) { toProgram_.Push(bytes); }
  // Whether keys wait to go to the program, and sends what it will take of them.
  bool InputWaiting() const { return !toProgram_.Empty(); }
  const ProgramInput& Input() const { return toProgram_; }
  void SendInput();

  bool Running() const { return !exitCode_; }
  std::optional<uint32_t> ExitCode() const { return exitCode_; }
  bool WroteAnything() const { return wrote_; }
  // True once after new output came, so the view can follow its cursor.
  bool TakeNews() { return std::exchange(news_, false); }
  // A program that ends this soon having written nothing gets no window.
  static constexpr auto kSilentEnd = std::chrono::milliseconds(300);
  Clock::time_point StartedAt() const { return startedAt_; }
  // Ended within kSilentEnd without a byte written.
  bool EndedSilently() const;

  // The command line, after "(Finished, exit N) " once the program has ended.
  std::string Caption() const;
  ConsoleScreen& Screen() { return screen_; }
  const ConsoleScreen& Screen() const { return screen_; }
  // The screen and the pty take the new size; the program gets SIGWINCH.
  void Resize(int rows, int columns);
  // The program's process group (its own session's), -1 before it started.
  pid_t Group() const { return pid_; }

 private:
  Pty pty_;
  std::string commandLine_;
  ConsoleScreen screen_;
  ProgramInput toProgram_;
  pid_t pid_ = -1;
  bool outputOpen_ = true;
  bool wrote_ = false;
  bool news_ = false;
  std::optional<uint32_t> exitCode_;
  Clock::time_point startedAt_ = Clock::now(), endedAt_;
};

}  // namespace machine::terminal
