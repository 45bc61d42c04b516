// A window's system menu: Restore, Move, Size, Minimize, Maximize, Close, each enabled as the
// window's state allows, with a letter to choose it by and its place under the caption's box.
// Free of curses so that it can be checked on its own.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "machine/terminal/desktop/layout.h"

namespace machine::terminal {

enum class MenuCommand { Restore, Move, Size, Minimise, Maximise, Close };

struct MenuItem {
  MenuCommand command;
  std::string_view label;
  char32_t letter;  // the underlined letter that chooses it
};

inline constexpr std::array<MenuItem, 6> kSystemMenu{{
    {MenuCommand::Restore, "Restore", U'r'},
    {MenuCommand::Move, "Move", U'm'},
    {MenuCommand::Size, "Size", U's'},
    {MenuCommand::Minimise, "Minimize", U'n'},
    {MenuCommand::Maximise, "Maximize", U'x'},
    {MenuCommand::Close, "Close", U'c'},
}};

bool MenuItemEnabled(MenuCommand command, bool maximised, bool minimised);

// The menu's box: under the caption's left end, moved onto the screen.
Rect LayOutSystemMenu(const Rect& frame, int screenColumns, int screenRows);
// The item at a cell of the box, if any.
std::optional<size_t> MenuItemAt(const Rect& box, int x, int y);
// The enabled item after (or before) `from`, going round.
size_t NextEnabledItem(size_t from, bool backwards, bool maximised, bool minimised);
// The enabled item chosen by a letter, in any case.
std::optional<size_t> MenuItemByLetter(char32_t ch, bool maximised, bool minimised);

}  // namespace machine::terminal
