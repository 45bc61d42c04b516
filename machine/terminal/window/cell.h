// One character cell of a window, the program's or a console's, and a window's buffer as rows
// of them: what the window keeps and what the drawing reads, whichever window it is.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "machine/terminal/window/row_damage.h"

namespace machine::terminal {

struct Cell {
  static constexpr uint8_t kBold = 1, kUnderline = 2, kReverse = 4;

  char32_t ch = U' ';  // a control character is kept as it is; the drawing shows it visibly
  char32_t mark = 0;   // one combining mark over `ch`; further marks are dropped
  uint8_t style = 0;   // kBold, kUnderline, kReverse
  int8_t foreground = -1, background = -1;  // the eight ANSI colours, -1 the default
  friend bool operator==(const Cell&, const Cell&) = default;
};
// The right half of a character two cells wide.
inline constexpr char32_t kWideTail = 0x110000;

// Lines of cells under a window's view, the oldest first.
class CellRows {
 public:
  virtual int Lines() const = 0;
  virtual int Columns() const = 0;
  // Line `line` (0 <= line < Lines()) as Columns() cells. Cells kept elsewhere are made in
  // `scratch`, so a row costs no allocation once it has room.
  virtual std::span<const Cell> Row(int line, std::vector<Cell>& scratch) const = 0;
  // The lines changed since the drawing last cleared it.
  virtual RowDamage& Damage() = 0;

 protected:
  ~CellRows() = default;
};

}  // namespace machine::terminal
