#include "machine/terminal/desktop/dialog_layout.h"

#include <algorithm>

#include "machine/terminal/window/cell_width.h"

namespace machine::terminal {
namespace {

// The longest prefix of `text` that fits in `width` cells, in bytes.
size_t FittingBytes(std::string_view text, int width) {
  size_t bytes = 0;
  int used = 0;
  while (bytes < text.size()) {
    const Decoded d = DecodeOne(text.substr(bytes));
    if (used + DrawnWidth(d.ch) > width) break;
    used += DrawnWidth(d.ch);
    bytes += d.length;
  }
  return bytes;
}

constexpr int kButtonGap = 2;

int ButtonWidth(const Button& b) {
  return TextWidth(b.label) + 4;  // "[ " label " ]"
}

}  // namespace

int TextWidth(std::string_view text) {
  int width = 0;
  while (!text.empty()) {
    const Decoded d = DecodeOne(text);
    width += DrawnWidth(d.ch);
    text.remove_prefix(d.length);
  }
  return width;
}

std::vector<std::string> WrapText(std::string_view text, int width) {
  std::vector<std::string> lines;
  width = std::max(width, 1);
  while (true) {
    const size_t end = text.find_first_of("\r\n");
    std::string_view paragraph = text.substr(0, end);
    do {
      size_t take = FittingBytes(paragraph, width);
      if (take < paragraph.size()) {
        const size_t blank = paragraph.substr(0, take + 1).rfind(' ');
        if (blank != std::string_view::npos && blank > 0) {
          take = blank;
        } else if (take == 0) {
          take = DecodeOne(paragraph).length;  // a character wider than the line
        }
      }
      std::string_view line = paragraph.substr(0, take);
      while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
      lines.emplace_back(line);
      paragraph.remove_prefix(take);
      while (!paragraph.empty() && paragraph.front() == ' ') paragraph.remove_prefix(1);
    } while (!paragraph.empty());
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1));
  }
  return lines;
}

DialogLayout LayOutDialog(std::string_view text, std::string_view caption, const ButtonSet& set,
                          int screenColumns, int screenRows) {
  int buttonsWidth = -kButtonGap;
  for (const Button& b : set.buttons) buttonsWidth += ButtonWidth(b) + kButtonGap;

  // Border and a blank on each side of the text; a text line of at most 60 cells reads well.
  const int maxWidth = std::max(screenColumns, 8);
  const int textRoom = std::min(60, maxWidth - 4);
  std::vector<std::string> lines = WrapText(text, textRoom);
  int textWidth = 0;
  for (const std::string& line : lines) textWidth = std::max(textWidth, TextWidth(line));
  const int width =
      std::min(maxWidth, std::max({textWidth + 4, buttonsWidth + 4, TextWidth(caption) + 2, 20}));

  // Caption, blank, text, blank, buttons, bottom border.
  const int maxLines = std::max(std::max(screenRows, 6) - 5, 1);
  if (static_cast<int>(lines.size()) > maxLines) lines.resize(static_cast<size_t>(maxLines));
  const int height = static_cast<int>(lines.size()) + 5;

  DialogLayout d;
  d.frame = Rect{std::max((screenColumns - width) / 2, 0), std::max((screenRows - height) / 2, 0),
                 width, height};
  d.lines = std::move(lines);
  int x = d.frame.x + std::max((width - buttonsWidth) / 2, 0);
  for (const Button& b : set.buttons) {
    d.buttons.push_back(Rect{x, d.frame.y + height - 2, ButtonWidth(b), 1});
    x += ButtonWidth(b) + kButtonGap;
  }
  return d;
}

int ButtonAt(const DialogLayout& layout, int x, int y) {
  for (size_t i = 0; i < layout.buttons.size(); ++i)
    if (layout.buttons[i].Contains(x, y)) return static_cast<int>(i);
  return -1;
}

}  // namespace machine::terminal
