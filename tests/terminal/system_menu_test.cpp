#include "machine/terminal/desktop/system_menu.h"

#include <gtest/gtest.h>

namespace machine::terminal {
namespace {

TEST(SystemMenu, ItemsFollowTheWindowsStateByKeyLetterAndClick) {
  // Normal: Restore is off, so the focus skips it going round.
  EXPECT_FALSE(MenuItemEnabled(MenuCommand::Restore, false, false));
  EXPECT_EQ(NextEnabledItem(5, false, false, false), 1u) << "from Close round to Move";
  EXPECT_EQ(NextEnabledItem(1, true, false, false), 5u) << "from Move back to Close";
  // Maximised: Restore on, Move, Size and Maximize off.
  EXPECT_EQ(NextEnabledItem(0, false, true, false), 3u);
  EXPECT_EQ(MenuItemByLetter(U'R', true, false), 0u);
  EXPECT_EQ(MenuItemByLetter(U'm', true, false), std::nullopt);
  EXPECT_EQ(MenuItemByLetter(U'x', false, false), 4u);
  EXPECT_EQ(MenuItemByLetter(U'q', false, false), std::nullopt);

  const Rect box = LayOutSystemMenu(Rect{70, 3, 40, 10}, 80, 25);
  EXPECT_EQ(box, (Rect{68, 4, 12, 8})) << "under the caption, moved onto the screen";
  EXPECT_EQ(MenuItemAt(box, 70, 5), 0u);
  EXPECT_EQ(MenuItemAt(box, 70, 10), 5u);
  EXPECT_EQ(MenuItemAt(box, 70, 4), std::nullopt) << "the border";
  EXPECT_EQ(MenuItemAt(box, 60, 5), std::nullopt);
}

}  // namespace
}  // namespace machine::terminal
