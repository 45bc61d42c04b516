// The task bar on the screen's last row: a button per window, each with its command (the
// program's window: its title) and its state, shortened with an ellipsis inside the command and
// never inside the state. Buttons that do not fit share the row evenly down to a least width;
// past that a mark at the end tells how many more there are, and the row shows those around the
// focused one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "machine/terminal/desktop/layout.h"

namespace machine::terminal {

inline constexpr int kTaskButtonWidth = 20, kLeastTaskButtonWidth = 8;

struct TaskBarRow {
  size_t first = 0;           // the window of the first button shown, in the order they came
  std::vector<Rect> buttons;  // those shown, from `first` on
  Rect more;                  // the mark for those not shown; width 0 when all are
  size_t hidden = 0;
};
// `buttons` windows on a row `columns` wide at `row`, `keep` (an index) among those shown.
TaskBarRow LayOutTaskBar(size_t buttons, size_t keep, int columns, int row);

// The label in `width` cells: "command state", the command's middle given up for an ellipsis
// where both do not fit; the state alone, cut at its end, when even that does not. The
// ellipsis is one cell: U+2026, or "~" where the terminal shows only ASCII.
std::string TaskLabel(std::string_view command, std::string_view state, int width,
                      std::string_view ellipsis = "\u2026");

}  // namespace machine::terminal
