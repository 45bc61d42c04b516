// The screen of a console window: libvterm reads what the program writes (colours, cursor
// movement, the alternate screen, line wrapping) into cells, and turns keys into the bytes a
// terminal would send. Lines that scroll off the top are kept as scroll-back above the screen,
// so the window's view reads one buffer: the scroll-back lines, then the screen's rows.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "machine/terminal/window/cell.h"
#include "machine/terminal/window/row_damage.h"

namespace machine::terminal {

enum class ConsoleKey {
  Enter,
  Tab,
  Backspace,
  Escape,
  Up,
  Down,
  Left,
  Right,
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  Function,  // with its number
};

class ConsoleScreen final : public CellRows {
 public:
  // `toProgram` receives what the keys typed send, and the terminal's answers to queries.
  ConsoleScreen(int rows, int columns, std::function<void(std::string_view)> toProgram);
  ~ConsoleScreen();
  ConsoleScreen(const ConsoleScreen&) = delete;
  ConsoleScreen& operator=(const ConsoleScreen&) = delete;

  void Feed(std::string_view bytes);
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

  void TypeCharacter(char32_t ch, bool alt = false);
  void TypeKey(ConsoleKey key, bool shift = false, bool ctrl = false, int function = 0);

  static constexpr int kScrollBackLines = 2000;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace machine::terminal
