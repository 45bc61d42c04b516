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
    case MenuCommand::Edit:
    case MenuCommand::Mark:
    case MenuCommand::Copy:
    case MenuCommand::Paste:
    case MenuCommand::SelectAll:
    case MenuCommand::Scroll:
    case MenuCommand::RelayTrace:
      return true;
  }
  return false;
}

namespace {

// Its longest label with a blank each side and the border.
int MenuWidth(MenuItems items) {
  size_t longest = 0;
  for (const MenuItem& item : items) longest = std::max(longest, item.label.size());
  return static_cast<int>(longest) + 4;
}

}  // namespace

Rect LayOutSystemMenu(const Rect& frame, MenuItems items, int screenColumns, int screenRows) {
  const int width = MenuWidth(items), height = static_cast<int>(items.size()) + 2;
  const int x = std::clamp(frame.x, 0, std::max(screenColumns - width, 0));
  const int y = std::clamp(frame.y + 1, 0, std::max(screenRows - height, 0));
  return Rect{x, y, width, height};
}

Rect LayOutEditMenu(const Rect& systemMenu, int screenColumns, int screenRows) {
  constexpr int kEditItem = 6;  // Edit's place in every system menu
  static_assert(kSystemMenu[kEditItem].command == MenuCommand::Edit &&
                kProgramMenu[kEditItem].command == MenuCommand::Edit);
  const int width = MenuWidth(kEditMenu), height = static_cast<int>(kEditMenu.size()) + 2;
  const int editRow = systemMenu.y + 1 + kEditItem;
  const int x =
      std::clamp(systemMenu.x + systemMenu.width - 1, 0, std::max(screenColumns - width, 0));
  const int y = std::clamp(editRow - 1, 0, std::max(screenRows - height, 0));
  return Rect{x, y, width, height};
}

std::optional<size_t> MenuItemAt(const Rect& box, int x, int y) {
  if (!box.Contains(x, y) || y == box.y || y == box.y + box.height - 1) return std::nullopt;
  return static_cast<size_t>(y - box.y - 1);
}

size_t NextEnabledItem(MenuItems items, size_t from, bool backwards, bool maximised,
                       bool minimised) {
  const size_t n = items.size();
  for (size_t step = 1; step <= n; ++step) {
    const size_t i = backwards ? (from + n - step % n) % n : (from + step) % n;
    if (MenuItemEnabled(items[i].command, maximised, minimised)) return i;
  }
  return from;
}

std::optional<size_t> MenuItemByLetter(MenuItems items, char32_t ch, bool maximised,
                                       bool minimised) {
  const char32_t lower = ch >= U'A' && ch <= U'Z' ? ch - U'A' + U'a' : ch;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].letter == lower && MenuItemEnabled(items[i].command, maximised, minimised)) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace machine::terminal
