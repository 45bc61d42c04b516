// The relay trace's live view: a window on the desktop that shows the trace's lines as the
// program makes its bridged calls, with a console's scroll-back (its cap) and its Edit menu. It
// runs no program: it closes at once, as an ended console does.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "machine/terminal/console/console_screen.h"
#include "machine/terminal/desktop/desktop_console.h"

namespace machine::terminal {

class TraceWindow final : public DesktopConsole {
 public:
  TraceWindow();

  // Lines as the trace writes them, LF ending each; a control character shows as '?'.
  void Feed(std::string_view lines);
  ConsoleScreen& Screen() { return screen_; }
  const ConsoleScreen& Screen() const { return screen_; }

  Extent BufferExtent() const override;
  std::string Caption() const override { return "Relay trace"; }
  std::string CommandLine() const override { return Caption(); }
  bool Running() const override { return false; }
  std::optional<uint32_t> ExitCode() const override { return std::nullopt; }
  bool WroteAnything() const override { return true; }
  Clock::time_point StartedAt() const override { return startedAt_; }
  bool EndedSilently() const override { return false; }
  bool TakeNews() override { return std::exchange(news_, false); }
  void Resize(int rows, int columns) override { screen_.Resize(rows, columns); }
  void Type(const Key&) override {}
  void Paste(std::string_view) override {}
  std::string Text(int line, int from, int to) const override {
    return screen_.Text(line, from, to);
  }
  bool WantsMouse() const override { return false; }
  bool WantsAllMotion() const override { return false; }
  bool AlternateScreen() const override { return false; }
  int ScreenRows() const override { return screen_.Rows(); }
  void SendMouse(const Mouse&, int, int) override {}
  bool Beside() const override { return true; }

 private:
  ConsoleScreen screen_;
  bool news_ = false;
  Clock::time_point startedAt_ = Clock::now();
};

}  // namespace machine::terminal
