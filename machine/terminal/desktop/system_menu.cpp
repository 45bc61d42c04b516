#include "machine/terminal/desktop/system_menu.h"

#include <algorithm>

namespace machine::terminal {

bool MenuItemEnabled(MenuCommand command, bool maximised, bool minimised) {
  switch (command) {
    case MenuCommand::Restore:
      return maximised || minimised;
    case MenuCommand::Move:
    case MenuCommand::Size:
      return !maximised && !minimised;
    case MenuCommand::Minimise:
      return !minimised;
    case MenuCommand::Maximise:
      return !maximised;
    case MenuCommand::Close:
      return true;
  }
  return false;
}

Rect LayOutSystemMenu(const Rect& frame, int screenColumns, int screenRows) {
  const int width = 12, height = static_cast<int>(kSystemMenu.size()) + 2;
  const int x = std::clamp(frame.x, 0, std::max(screenColumns - width, 0));
  const int y = std::clamp(frame.y + 1, 0, std::max(screenRows - height, 0));
  return Rect{x, y, width, height};
}

std::optional<size_t> MenuItemAt(const Rect& box, int x, int y) {
  if (!box.Contains(x, y) || y == box.y || y == box.y + box.height - 1) return std::nullopt;
  return static_cast<size_t>(y - box.y - 1);
}

size_t NextEnabledItem(size_t from, bool backwards, bool maximised, bool minimised) {
  const size_t n = kSystemMenu.size();
  for (size_t step = 1; step <= n; ++step) {
    const size_t i = backwards ? (from + n - step % n) % n : (from + step) % n;
    if (MenuItemEnabled(kSystemMenu[i].command, maximised, minimised)) return i;
  }
  return from;
}

std::optional<size_t> MenuItemByLetter(char32_t ch, bool maximised, bool minimised) {
  const char32_t lower = ch >= U'A' && ch <= U'Z' ? ch - U'A' + U'a' : ch;
  for (size_t i = 0; i < kSystemMenu.size(); ++i) {
    if (kSystemMenu[i].letter == lower &&
        MenuItemEnabled(kSystemMenu[i].command, maximised, minimised)) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace machine::terminal
