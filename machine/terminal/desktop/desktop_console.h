// What the desktop needs of a started program's console window; the console room provides it.
// Kept to an interface so that the desktop's rules can be checked without a pty or a program.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/terminal/desktop/input_event.h"
#include "machine/terminal/desktop/window_manager.h"

namespace machine::terminal {

// A window's buffer as the view sees it: its size and the cursor.
struct Extent {
  int lines = 0, columns = 0, cursorLine = 0, cursorColumn = 0;
  bool cursorShown = false;
};

class DesktopConsole {
 public:
  using Clock = std::chrono::steady_clock;
  // A program that ends this soon having written nothing gets no window.
  static constexpr auto kSilentEnd = std::chrono::milliseconds(300);
  // The size a console starts at.
  static constexpr int kRows = 25, kColumns = 80;

  virtual ~DesktopConsole() = default;
  virtual Extent BufferExtent() const = 0;
  // The command line, after "(Finished, exit N) " once the program has ended.
  virtual std::string Caption() const = 0;
  virtual std::string CommandLine() const = 0;
  virtual bool Running() const = 0;
  virtual std::optional<uint32_t> ExitCode() const = 0;
  virtual bool WroteAnything() const = 0;
  virtual Clock::time_point StartedAt() const = 0;
  // Ended within kSilentEnd without a byte written.
  virtual bool EndedSilently() const = 0;
  // True once after new output came, so the view can follow its cursor.
  virtual bool TakeNews() = 0;
  // The window's text area took this size: the program's terminal takes it too.
  virtual void Resize(int rows, int columns) = 0;
  // A key for the program, encoded as its terminal would send it.
  virtual void Type(const Key& key) = 0;
  // Text pasted, bracketed where the program asked for bracketed paste.
  virtual void Paste(std::string_view text) = 0;
  // Cells [from, to) of a buffer line as UTF-8, blanks at its end cut.
  virtual std::string Text(int line, int from, int to) const = 0;
  // The program asked for mouse reports; it shows its alternate screen.
  virtual bool WantsMouse() const = 0;
  // Motion with no button held too (mode 1003).
  virtual bool WantsAllMotion() const = 0;
  virtual bool AlternateScreen() const = 0;
  // The rows of its screen: the last ones of the buffer, below the scroll-back.
  virtual int ScreenRows() const = 0;
  // Shown beside the program's window, where there is room, rather than cascaded over it: a view
  // to watch while the program runs.
  virtual bool Beside() const { return false; }
  // A mouse report for the program at a cell of its screen, encoded as it asked.
  virtual void SendMouse(const Mouse& m, int row, int column) = 0;
};

class DesktopConsoles {
 public:
  virtual ~DesktopConsoles() = default;
  // The consoles that started, wrote or ended since the last call, each once: a turn visits
  // those only, so that idle consoles cost it nothing.
  virtual std::vector<WindowId> TakeChanged() = 0;
  virtual DesktopConsole* Console(WindowId id) = 0;
  virtual const DesktopConsole* Console(WindowId id) const = 0;
  // The window goes; its program, if it still runs, is hung up.
  virtual void Close(WindowId id) = 0;
  // What became of the last start, until the next: the failure's text, or the exit code of a
  // program that ended at once without a word ("false: exit 1"); empty for any other.
  virtual std::string_view LastStart() const = 0;
};

}  // namespace machine::terminal
