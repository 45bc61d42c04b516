#include "machine/terminal/desktop/system_menu.h"

#include <gtest/gtest.h>

namespace machine::terminal {
namespace {

TEST(SystemMenu, ItemsFollowTheWindowsStateByKeyLetterAndClick) {
  // Normal: Restore is off, so the focus skips it going round.
  EXPECT_FALSE(MenuItemEnabled(MenuCommand::Restore, false, false));
  EXPECT_EQ(NextEnabledItem(kSystemMenu, 6, false, false, false), 1u) << "from Edit to Move";
  EXPECT_EQ(NextEnabledItem(kSystemMenu, 1, true, false, false), 6u) << "from Move to Edit";
  // Maximised: Restore on, Move, Size and Maximize off.
  EXPECT_EQ(NextEnabledItem(kSystemMenu, 0, false, true, false), 3u);
  EXPECT_EQ(MenuItemByLetter(kSystemMenu, U'R', true, false), 0u);
  EXPECT_EQ(MenuItemByLetter(kSystemMenu, U'm', true, false), std::nullopt);
  EXPECT_EQ(MenuItemByLetter(kSystemMenu, U'x', false, false), 4u);
  EXPECT_EQ(MenuItemByLetter(kSystemMenu, U'q', false, false), std::nullopt);
  // The Edit submenu's letters are a console window's.
  EXPECT_EQ(MenuItemByLetter(kSystemMenu, U'e', false, false), 6u);
  for (const auto& [letter, command] : {std::pair{U'k', MenuCommand::Mark},
                                        {U'y', MenuCommand::Copy},
                                        {U'p', MenuCommand::Paste},
                                        {U'S', MenuCommand::SelectAll},
                                        {U'l', MenuCommand::Scroll}}) {
    const std::optional<size_t> i = MenuItemByLetter(kEditMenu, letter, false, false);
    ASSERT_TRUE(i);
    EXPECT_EQ(kEditMenu[*i].command, command);
  }

  const Rect box = LayOutSystemMenu(Rect{70, 3, 40, 10}, kSystemMenu, 80, 25);
  EXPECT_EQ(box, (Rect{68, 4, 12, 9})) << "under the caption, moved onto the screen";
  const Rect edit =
      LayOutEditMenu(LayOutSystemMenu(Rect{0, 0, 40, 10}, kSystemMenu, 80, 25), 80, 25);
  EXPECT_EQ(edit, (Rect{11, 7, 14, 7})) << "its first item beside Edit";
  EXPECT_EQ(LayOutSystemMenu(Rect{0, 0, 40, 10}, kProgramMenu, 80, 25), (Rect{0, 1, 15, 10}))
      << "as wide as Relay trace needs";
  EXPECT_EQ(MenuItemAt(box, 70, 5), 0u);
  EXPECT_EQ(MenuItemAt(box, 70, 10), 5u);
  EXPECT_EQ(MenuItemAt(box, 70, 4), std::nullopt) << "the border";
  EXPECT_EQ(MenuItemAt(box, 60, 5), std::nullopt);
}

}  // namespace
}  // namespace machine::terminal
