// A console's scroll-back: the lines that left the top of its screen, each kept as its text
// (UTF-8) and the runs of cells that share a look, and made into cells again when drawn. A
// line of plain text costs its characters and little more.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/terminal/window/cell.h"

namespace machine::terminal {

class ScrollBack {
 public:
  explicit ScrollBack(size_t limit) : limit_(limit) {}

  // Keeps `cells` as the newest line; the oldest goes beyond the limit.
  void Push(std::span<const Cell> cells);
  // The same for a line of plain ASCII text, one cell a character, without a look of its own.
  void PushText(std::string_view text);
  size_t Size() const { return lines_.size(); }
  // Line `line` (0 the oldest) as `columns` cells, blanks past its end.
  std::span<const Cell> Row(size_t line, int columns, std::vector<Cell>& scratch) const;

 private:
  // Cells of one look. In a wide run every character takes two cells; in a marked run every
  // character is followed by its mark.
  struct Run {
    uint16_t cells = 0;
    uint8_t style = 0;
    int8_t foreground = -1, background = -1;
    bool wide = false, marked = false;
  };
  struct Line {
    std::string text;       // the characters, the right halves of wide ones left out
    std::vector<Run> runs;  // none: one plain run of one-cell characters as long as the text
  };

  void Keep(Line line);

  std::deque<Line> lines_;
  size_t limit_;
};

}  // namespace machine::terminal
