// A window's system menu: Restore, Move, Size, Minimize, Maximize, Close, each enabled as the
// window's state allows, and Edit, a submenu as a console window's: Mark, Copy, Paste, Select
// All, Scroll; the program's window may add Relay trace, which opens the trace's live view. Each
// item has a letter to choose it by; the menu stands under the caption's box, the submenu beside
// its item. Free of curses so that it can be checked on its own.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "machine/terminal/desktop/layout.h"

namespace machine::terminal {

enum class MenuCommand {
  Restore,
  Move,
  Size,
  Minimise,
  Maximise,
  Close,
  Edit,
  Mark,
  Copy,
  Paste,
  SelectAll,
  Scroll,
  RelayTrace,
};

struct MenuItem {
  MenuCommand command;
  std::string_view label;
  char32_t letter;  // the underlined letter that chooses it
};
using MenuItems = std::span<const MenuItem>;

inline constexpr std::array<MenuItem, 7> kSystemMenu{{
    {MenuCommand::Restore, "Restore", U'r'},
    {MenuCommand::Move, "Move", U'm'},
    {MenuCommand::Size, "Size", U's'},
    {MenuCommand::Minimise, "Minimize", U'n'},
    {MenuCommand::Maximise, "Maximize", U'x'},
    {MenuCommand::Close, "Close", U'c'},
    {MenuCommand::Edit, "Edit", U'e'},
}};
// The program's window's, where the relay trace can be watched.
inline constexpr std::array<MenuItem, kSystemMenu.size() + 1> kProgramMenu = [] {
  std::array<MenuItem, kSystemMenu.size() + 1> items{};
  std::copy(kSystemMenu.begin(), kSystemMenu.end(), items.begin());
  items.back() = {MenuCommand::RelayTrace, "Relay trace", U't'};
  return items;
}();
inline constexpr std::array<MenuItem, 5> kEditMenu{{
    {MenuCommand::Mark, "Mark", U'k'},
    {MenuCommand::Copy, "Copy", U'y'},
    {MenuCommand::Paste, "Paste", U'p'},
    {MenuCommand::SelectAll, "Select All", U's'},
    {MenuCommand::Scroll, "Scroll", U'l'},
}};

bool MenuItemEnabled(MenuCommand command, bool maximised, bool minimised);

// The box of a system menu of `items`: under the caption's left end, moved onto the screen.
Rect LayOutSystemMenu(const Rect& frame, MenuItems items, int screenColumns, int screenRows);
// The Edit submenu's box: beside the system menu's Edit item.
Rect LayOutEditMenu(const Rect& systemMenu, int screenColumns, int screenRows);
// The item at a cell of the box, if any.
std::optional<size_t> MenuItemAt(const Rect& box, int x, int y);
// The enabled item after (or before) `from`, going round.
size_t NextEnabledItem(MenuItems items, size_t from, bool backwards, bool maximised,
                       bool minimised);
// The enabled item chosen by a letter, in any case.
std::optional<size_t> MenuItemByLetter(MenuItems items, char32_t ch, bool maximised,
                                       bool minimised);

}  // namespace machine::terminal
