#include "machine/terminal/console/scroll_back.h"

#include <gtest/gtest.h>

#include <vector>

namespace machine::terminal {
namespace {

std::vector<Cell> Cells(std::span<const Cell> row) {
  return {row.begin(), row.end()};
}

// What a line gives back is what was pushed, whatever its looks, within the width asked for.
TEST(ScrollBack, GivesLinesBackCellForCell) {
  const Cell red{.ch = U'r', .style = Cell::kBold, .foreground = 1};
  const Cell wide{.ch = U'\u4e2d', .foreground = 2};
  const Cell marked{.ch = U'e', .mark = U'\u0301'};
  const Cell bar{.background = 4};  // a blank, but coloured
  const std::vector<std::vector<Cell>> lines = {
      {Cell{.ch = U'4'}, Cell{.ch = U'2'}, Cell{}, Cell{}, Cell{}, Cell{}, Cell{}, Cell{}},
      {red, red, wide, Cell{.ch = kWideTail}, marked, Cell{.ch = U'x'}, bar, Cell{}},
      {Cell{}, Cell{}, Cell{}, Cell{}, Cell{}, Cell{}, Cell{}, Cell{}},
      {Cell{.ch = U'\u00e9'}, Cell{.ch = U'\u4e2d'}, Cell{.ch = kWideTail}, Cell{}, Cell{}, Cell{},
       Cell{}, Cell{}},
  };
  ScrollBack back(10);
  for (const std::vector<Cell>& line : lines) back.Push(line);
  ASSERT_EQ(back.Size(), lines.size());
  std::vector<Cell> scratch;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(Cells(back.Row(i, 8, scratch)), lines[i]) << "line " << i;
  }
  // Narrower: cut, and a wide character that no longer fits whole is left out.
  const std::vector<Cell> cut = {red, red, Cell{}};
  EXPECT_EQ(Cells(back.Row(1, 3, scratch)), cut);
  // Wider: blanks after it.
  std::vector<Cell> padded = lines[0];
  padded.resize(12);
  EXPECT_EQ(Cells(back.Row(0, 12, scratch)), padded);
}

TEST(ScrollBack, KeepsTheNewestLinesUpToItsLimit) {
  ScrollBack back(3);
  for (char32_t ch : {U'a', U'b', U'c', U'd', U'e'}) back.Push(std::vector<Cell>{Cell{.ch = ch}});
  ASSERT_EQ(back.Size(), 3u);
  std::vector<Cell> scratch;
  EXPECT_EQ(back.Row(0, 1, scratch)[0].ch, U'c');
  EXPECT_EQ(back.Row(2, 1, scratch)[0].ch, U'e');
}

}  // namespace
}  // namespace machine::terminal
