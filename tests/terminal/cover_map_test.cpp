#include "machine/terminal/desktop/cover_map.h"

#include <gtest/gtest.h>

namespace machine::terminal {
namespace {

TEST(CoverMap, TheLastLayerOverACellOwnsIt) {
  CoverMap cover;
  cover.Reset(10, 5);
  cover.Cover(Rect{1, 1, 4, 3}, 0);
  cover.Cover(Rect{3, 2, 20, 20}, 1);  // cut to the screen
  EXPECT_TRUE(cover.Owns(CoverMap::kDesktop, 0, 0));
  EXPECT_TRUE(cover.Owns(0, 1, 1));
  EXPECT_TRUE(cover.Owns(0, 4, 1));
  EXPECT_TRUE(cover.Owns(1, 4, 2)) << "the front window over the one behind";
  EXPECT_TRUE(cover.Owns(1, 9, 4));
  EXPECT_FALSE(cover.Owns(0, 3, 3));
  EXPECT_FALSE(cover.Owns(1, 10, 4)) << "off the screen nobody owns a cell";
  EXPECT_FALSE(cover.Owns(CoverMap::kDesktop, -1, 0));
}

}  // namespace
}  // namespace machine::terminal
