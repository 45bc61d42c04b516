// The screen of a console window: libvterm reads what the program writes (colours, cursor
// movement, the alternate screen, line wrapping) into cells, and turns keys into the bytes a
// terminal would send. Lines that scroll off the top are kept as scroll-back above the screen,
// so the window's view reads one buffer: the scroll-back lines, then the screen's rows.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "machine/terminal/desktop/input_event.h"
#include "machine/terminal/window/cell.h"
#include "machine/terminal/window/row_damage.h"

namespace machine::terminal {

class ConsoleScreen final : public CellRows {
 public:
  // `toProgram` receives what the keys typed send, and the terminal's answers to queries.
  ConsoleScreen(int rows, int columns, std::function<void(std::string_view)> toProgram);
  ~ConsoleScreen();
  ConsoleScreen(const ConsoleScreen&) = delete;
  ConsoleScreen& operator=(const ConsoleScreen&) = delete;

  // What the program writes, through the VT guard.
  void Feed(std::string_view bytes);
  // At least kMinColumns: libvterm cannot hold a wide character in fewer.
  void Resize(int rows, int columns);

  int Rows() const;
  int Columns() const override;
  // Scroll-back lines plus the screen's rows.
  int Lines() const override;
  std::span<const Cell> Row(int line, std::vector<Cell>& scratch) const override;
  RowDamage& Damage() override;
  int CursorLine() const;
  int CursorColumn() const;
  bool CursorVisible() const;

  // The program asked for mouse reports (modes 1000, 1002, 1003).
  bool WantsMouse() const;
  // Motion with no button held too (mode 1003).
  bool WantsAllMotion() const;
  bool AlternateScreen() const;
  // A mouse report at a cell of the screen (from its top left), encoded as the program asked
  // (X10 or SGR); nothing when it asked for none.
  void SendMouse(const Mouse& m, int row, int column);

  // Pasted text as the terminal sends it: between ESC[200~ and ESC[201~ when the program asked
  // for bracketed paste, line ends as Enter.
  void Paste(std::string_view text);
  // Cells [from, to) of a line as UTF-8, blanks at its end cut.
  std::string Text(int line, int from, int to) const;

  // What the key sends, in the terminal's current modes (application cursor keys and all). A
  // byte typed under a locale that is not UTF-8 goes as it is.
  void Type(const Key& key);

  static constexpr int kScrollBackLines = 2000;
  static constexpr int kMinColumns = 2;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace machine::terminal
