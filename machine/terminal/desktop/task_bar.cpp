#include "machine/terminal/desktop/task_bar.h"

#include <algorithm>
#include <vector>

#include "machine/terminal/desktop/dialog_layout.h"
#include "machine/text/utf8.h"

namespace machine::terminal {

namespace {

constexpr int kMoreWidth = 6;  // "+200>"

// The characters of `text`: where each starts and the cells it takes.
struct Piece {
  size_t at;
  int width;
};
std::vector<Piece> Pieces(std::string_view text) {
  std::vector<Piece> out;
  for (size_t at = 0; at < text.size();) {
    const size_t length = text::DecodeOne(text.substr(at)).length;
    out.push_back(Piece{at, TextWidth(text.substr(at, length))});
    at += length;
  }
  return out;
}

// The longest start of `text` that takes at most `width` cells.
std::string_view Head(std::string_view text, int width) {
  int used = 0;
  for (const Piece& p : Pieces(text)) {
    if (used + p.width > width) return text.substr(0, p.at);
    used += p.width;
  }
  return text;
}

// The longest end of `text` that takes at most `width` cells.
std::string_view Tail(std::string_view text, int width) {
  const std::vector<Piece> pieces = Pieces(text);
  int used = 0;
  size_t from = text.size();
  for (auto it = pieces.rbegin(); it != pieces.rend() && used + it->width <= width; ++it) {
    used += it->width;
    from = it->at;
  }
  return text.substr(from);
}

}  // namespace

TaskBarRow LayOutTaskBar(size_t buttons, size_t keep, int columns, int row) {
  TaskBarRow out;
  if (buttons == 0 || columns <= 0) return out;
  const int n = static_cast<int>(buttons);
  int shown = n;
  if (n * kLeastTaskButtonWidth > columns) {
    shown = std::max((columns - kMoreWidth) / kLeastTaskButtonWidth, 1);
    out.hidden = buttons - static_cast<size_t>(shown);
    out.more = Rect{columns - kMoreWidth, row, kMoreWidth, 1};
    const size_t page = static_cast<size_t>(shown);
    out.first = std::min(keep / page * page, buttons - page);
  }
  const int room = out.hidden > 0 ? columns - kMoreWidth : columns;
  const int width = std::clamp(room / shown, 1, kTaskButtonWidth);
  for (int i = 0; i < shown; ++i) out.buttons.push_back(Rect{i * width, row, width, 1});
  return out;
}

std::string TaskLabel(std::string_view command, std::string_view state, int width,
                      std::string_view ellipsis) {
  const std::string whole =
      state.empty() ? std::string(command) : std::string(command) + " " + std::string(state);
  if (TextWidth(whole) <= width) return whole;
  const int stateWidth = state.empty() ? 0 : TextWidth(state) + 1;
  const int commandRoom = width - stateWidth - 1;  // one cell for the ellipsis
  if (commandRoom < 1) return std::string(Head(state.empty() ? command : state, width));
  // Both ends of the command stay: the program's name and the arguments that tell it apart.
  const int head = (commandRoom + 1) / 2;
  std::string out(Head(command, head));
  out += ellipsis;
  out += Tail(command, commandRoom - head);
  if (!state.empty()) out += " " + std::string(state);
  return out;
}

}  // namespace machine::terminal
