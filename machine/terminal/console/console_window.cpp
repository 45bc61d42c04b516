#include "machine/terminal/console/console_window.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace machine::terminal {

ConsoleWindow::ConsoleWindow(Pty pty, std::string commandLine, int rows, int columns)
    : pty_(std::move(pty)),
      commandLine_(std::move(commandLine)),
      screen_(rows, columns, [this](std::string_view bytes) { toProgram_.Push(bytes); }) {}

void ConsoleWindow::Started(pid_t pid) {
  pid_ = pid;
  startedAt_ = Clock::now();
}

void ConsoleWindow::Ended(uint32_t exitCode) {
  exitCode_ = exitCode;
  endedAt_ = Clock::now();
  ReadOutput();  // what it wrote last is there before the window shows its end
}

bool ConsoleWindow::EndedSilently() const {
  return exitCode_ && !wrote_ && endedAt_ - startedAt_ < kSilentEnd;
}

void ConsoleWindow::ReadOutput() {
  // A read from a pty gives a few KiB at most; a turn's reads, up to the budget, are gathered
  // into one feed, as the screen takes a flood of lines the faster the more of it comes at once.
  char buffer[kReadBudget];
  size_t used = 0;
  while (outputOpen_ && used < sizeof buffer) {
    const ssize_t n = read(pty_.master.Get(), buffer + used, sizeof buffer - used);
    if (n > 0) {
      used += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    outputOpen_ = false;  // EIO: every holder of the slave side has closed it
  }
  if (used == 0) return;
  wrote_ = news_ = true;
  screen_.Feed(std::string_view(buffer, used));
}

void ConsoleWindow::SendInput() {
  if (!outputOpen_ || toProgram_.WriteTo(pty_.master.Get()) == ProgramInput::Sent::Failed) {
    toProgram_.Clear();  // nobody reads them any more
  }
  if (InputWaiting() && onInputWaiting_) onInputWaiting_();
}

void ConsoleWindow::Type(const Key& key) {
  screen_.Type(key);
  SendInput();
}

void ConsoleWindow::SendMouse(const Mouse& m, int row, int column) {
  screen_.SendMouse(m, row, column);
  SendInput();
}

void ConsoleWindow::Paste(std::string_view text) {
  screen_.Paste(text);
  SendInput();
}

Extent ConsoleWindow::BufferExtent() const {
  return Extent{screen_.Lines(), screen_.Columns(), screen_.CursorLine(), screen_.CursorColumn(),
                Running() && screen_.CursorVisible()};
}

std::string ConsoleWindow::Caption() const {
  if (!exitCode_) return commandLine_;
  return "(Finished, exit " + std::to_string(*exitCode_) + ") " + commandLine_;
}

void ConsoleWindow::Resize(int rows, int columns) {
  if (rows == screen_.Rows() && columns == screen_.Columns()) return;
  screen_.Resize(rows, columns);
  ResizePty(pty_.master.Get(), screen_.Rows(), screen_.Columns());  // the size the screen took
}

}  // namespace machine::terminal
