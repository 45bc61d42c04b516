#include "machine/terminal/console/scroll_back.h"

#include <algorithm>

#include "machine/terminal/window/cell_width.h"

namespace machine::terminal {
namespace {

bool Blank(const Cell& c) {
  return c == Cell{};
}

}  // namespace

void ScrollBack::Push(std::span<const Cell> cells) {
  size_t used = cells.size();
  while (used > 0 && Blank(cells[used - 1])) --used;  // trailing blanks come back as blanks
  Line line;
  for (size_t i = 0; i < used; ++i) {
    const Cell& c = cells[i];
    if (c.ch == kWideTail) {
      if (!line.runs.empty()) ++line.runs.back().cells;
      continue;
    }
    const bool wide = i + 1 < cells.size() && cells[i + 1].ch == kWideTail;
    const Run look{0, c.style, c.foreground, c.background, wide, c.mark != 0};
    Run* run = line.runs.empty() ? nullptr : &line.runs.back();
    if (run == nullptr || run->style != look.style || run->foreground != look.foreground ||
        run->background != look.background || run->wide != look.wide ||
        run->marked != look.marked) {
      line.runs.push_back(look);
      run = &line.runs.back();
    }
    ++run->cells;
    AppendUtf8(line.text, c.ch);
    if (c.mark != 0) AppendUtf8(line.text, c.mark);
  }
  if (line.runs.size() == 1 && line.runs[0].style == 0 && line.runs[0].foreground < 0 &&
      line.runs[0].background < 0 && !line.runs[0].wide && !line.runs[0].marked) {
    line.runs.clear();  // plain text: the characters say it all
  }
  line.runs.shrink_to_fit();
  Keep(std::move(line));
}

void ScrollBack::PushText(std::string_view text) {
  Line line;
  line.text = text.substr(0, text.find_last_not_of(' ') + 1);
  Keep(std::move(line));
}

void ScrollBack::Keep(Line line) {
  line.text.shrink_to_fit();
  lines_.push_back(std::move(line));
  if (lines_.size() > limit_) lines_.pop_front();
}

std::span<const Cell> ScrollBack::Row(size_t index, int columns, std::vector<Cell>& scratch) const {
  const size_t width = static_cast<size_t>(std::max(columns, 0));
  scratch.assign(width, Cell{});
  const Line& line = lines_[index];
  std::string_view text = line.text;
  const auto next = [&text] {
    const Decoded d = DecodeOne(text);
    text.remove_prefix(d.length);
    return d.ch;
  };
  size_t at = 0;
  if (line.runs.empty()) {
    while (!text.empty() && at < width) scratch[at++].ch = next();
    return scratch;
  }
  for (const Run& run : line.runs) {
    const size_t step = run.wide ? 2 : 1;
    for (size_t k = 0; k + step <= run.cells && !text.empty(); k += step) {
      Cell cell{.ch = next(),
                .style = run.style,
                .foreground = run.foreground,
                .background = run.background};
      if (run.marked && !text.empty()) cell.mark = next();
      if (at + step > width) return scratch;
      scratch[at++] = cell;
      if (run.wide) scratch[at++] = Cell{.ch = kWideTail};
    }
  }
  return scratch;
}

}  // namespace machine::terminal
