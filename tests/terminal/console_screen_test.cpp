#include "machine/terminal/console/console_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace machine::terminal {
namespace {

Cell At(const ConsoleScreen& s, int line, int column) {
  std::vector<Cell> scratch;
  return s.Row(line, scratch)[static_cast<size_t>(column)];
}

std::string Line(const ConsoleScreen& s, int line) {
  std::string text;
  std::vector<Cell> scratch;
  for (const Cell& cell : s.Row(line, scratch)) {
    if (cell.ch != kWideTail) text += cell.ch < 0x80 ? static_cast<char>(cell.ch) : '#';
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(ConsoleScreen, CellsColoursWideCharactersAndTheScrollBack) {
  std::string sent;
  ConsoleScreen s(3, 10, [&](std::string_view bytes) { sent += bytes; });
  s.Feed(
      "\x1b[31;1mR\x1b[0m\xe4\xb8\xad"
      "a");
  EXPECT_EQ(At(s, 0, 0).foreground, 1);
  EXPECT_EQ(At(s, 0, 0).style, Cell::kBold);
  EXPECT_EQ(At(s, 0, 1).ch, U'\u4e2d');
  EXPECT_EQ(At(s, 0, 2).ch, kWideTail) << "the wide character's right half";
  EXPECT_EQ(At(s, 0, 3).ch, U'a');
  EXPECT_EQ(At(s, 0, 3).foreground, -1);

  // Lines that leave the top are kept above the screen.
  s.Feed("\r\n2\r\n3\r\n4\r\n5");
  EXPECT_EQ(s.Lines(), 5);
  EXPECT_EQ(Line(s, 0), "R#a");
  EXPECT_EQ(Line(s, 4), "5");
  EXPECT_EQ(s.CursorLine(), 4);
  EXPECT_EQ(s.CursorColumn(), 1);

  // The alternate screen keeps nothing and gives the screen back as it was.
  s.Feed("\x1b[?1049h\x1b[2J\x1b[HFULL\r\n\r\n\r\nmore");
  EXPECT_EQ(s.Lines(), 5);
  s.Feed("\x1b[?1049l");
  EXPECT_EQ(Line(s, 4), "5");

  // Keys as a terminal sends them, application cursor mode included.
  s.TypeKey(ConsoleKey::Up);
  s.Feed("\x1b[?1h");
  s.TypeKey(ConsoleKey::Up);
  s.TypeCharacter(U'\u00e9');
  EXPECT_EQ(sent, "\x1b[A\x1bOA\xc3\xa9");
}

// A frame redraws the rows written since the last, and all of them once the lines move.
TEST(ConsoleScreen, TellsTheRowsThatChanged) {
  ConsoleScreen s(3, 10, nullptr);
  s.Damage().Clear();
  s.Feed("\x1b[2;1Hmiddle");
  EXPECT_FALSE(s.Damage().Changed(0));
  EXPECT_TRUE(s.Damage().Changed(1));
  EXPECT_FALSE(s.Damage().Changed(2));
  s.Damage().Clear();
  s.Feed("\x1b[3;1H\r\n");  // the screen scrolls: a line goes to the scroll-back
  EXPECT_EQ(s.Lines(), 4);
  for (int line = 0; line < s.Lines(); ++line) EXPECT_TRUE(s.Damage().Changed(line)) << line;
  s.Damage().Clear();
  s.Feed("\x1b[1;1Htop");
  EXPECT_TRUE(s.Damage().Changed(1)) << "the screen's first row, under one line kept";
  EXPECT_FALSE(s.Damage().Changed(2));
}

}  // namespace
}  // namespace machine::terminal
