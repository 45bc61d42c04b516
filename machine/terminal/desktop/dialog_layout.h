// The message box as a dialog centred on the screen: its frame, the question wrapped to fit,
// and a row of buttons.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "machine/terminal/desktop/layout.h"
#include "machine/terminal/window/message_box.h"

namespace machine::terminal {

// Cells `text` takes when drawn: a control character takes one, as in the window.
int TextWidth(std::string_view text);
// Breaks `text` at blanks into lines of at most `width` cells; a line end in the text breaks
// too, and a word longer than a line is cut.
std::vector<std::string> WrapText(std::string_view text, int width);

struct DialogLayout {
  Rect frame;                      // caption on its first row, a border round the rest
  std::vector<std::string> lines;  // the question, as many lines as fit
  std::vector<Rect> buttons;       // one per button of the set, "[ Yes ]"
};
DialogLayout LayOutDialog(std::string_view text, std::string_view caption, const ButtonSet& set,
                          int screenColumns, int screenRows);
// The index of the button at the cell, or -1.
int ButtonAt(const DialogLayout& layout, int x, int y);

}  // namespace machine::terminal
