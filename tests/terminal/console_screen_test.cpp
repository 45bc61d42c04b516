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
  s.Type(CodeKey(KeyCode::Up));
  s.Feed("\x1b[?1h");
  s.Type(CodeKey(KeyCode::Up));
  s.Type(CharKey(U'\u00e9'));
  s.Type(FunctionKey(6));
  s.Type(CharKey(U'x', Modifiers{false, true, false}));
  EXPECT_EQ(sent, "\x1b[A\x1bOA\xc3\xa9\x1b[17~\x1bx");
}

// A wide character written over another's left half: the right half left behind shows as a
// blank, on the screen and once the row has gone to the scroll-back.
TEST(ConsoleScreen, ARightHalfLeftBehindIsABlank) {
  ConsoleScreen s(2, 10, nullptr);
  s.Feed("\x1b[1;9H\xe6\x97\xa5\x1b[1;8H\xe6\x97\xa5");
  for (const int lines : {2, 3}) {
    ASSERT_EQ(s.Lines(), lines);
    EXPECT_EQ(At(s, 0, 7).ch, U'\u65e5');
    EXPECT_EQ(At(s, 0, 8).ch, kWideTail);
    EXPECT_EQ(At(s, 0, 9).ch, U' ');
    s.Feed("\x1b[2;1H\r\n");  // the row leaves the screen for the scroll-back
  }
}

// Mouse reports go to the program only as it asked for them, in the encoding it chose.
TEST(ConsoleScreen, MouseReportsByTheProgramsMode) {
  std::string sent;
  ConsoleScreen s(10, 40, [&](std::string_view bytes) { sent += bytes; });
  const Mouse press{Mouse::Action::Press, 0, 0, 0, {}},
      release{Mouse::Action::Release, 0, 0, 0, {}};
  s.SendMouse(press, 2, 4);
  EXPECT_FALSE(s.WantsMouse());
  EXPECT_EQ(sent, "") << "no mode asked for, no report";

  s.Feed("\x1b[?1000h");
  EXPECT_TRUE(s.WantsMouse());
  s.SendMouse(press, 2, 4);
  s.SendMouse(release, 2, 4);
  EXPECT_EQ(sent, "\x1b[M %#\x1b[M#%#") << "X10 form, cells counted from 1 plus 32";

  sent.clear();
  s.Feed("\x1b[?1006h");
  s.SendMouse(press, 2, 4);
  s.SendMouse(release, 2, 4);
  s.SendMouse(Mouse{Mouse::Action::WheelUp, 0, 0, 0, {}}, 0, 0);
  EXPECT_EQ(sent, "\x1b[<0;5;3M\x1b[<0;5;3m\x1b[<64;1;1M") << "SGR form";

  sent.clear();
  s.Feed("\x1b[?1002h");
  s.SendMouse(press, 2, 4);
  s.SendMouse(Mouse{Mouse::Action::Motion, 0, 0, 0, {}}, 3, 4);
  EXPECT_EQ(sent, "\x1b[<0;5;3M\x1b[<32;5;4M") << "motion while the button is held";

  EXPECT_FALSE(s.WantsAllMotion());
  s.Feed("\x1b[?1003h");
  EXPECT_TRUE(s.WantsAllMotion());
  s.Feed("\x1b[?1003l\x1b[?1002l\x1b[?1000l");
  EXPECT_FALSE(s.WantsMouse());
  EXPECT_FALSE(s.AlternateScreen());
  s.Feed("\x1b[?1049h");
  EXPECT_TRUE(s.AlternateScreen());
}

TEST(ConsoleScreen, PasteIsBracketedWhereTheProgramAskedForIt) {
  std::string sent;
  ConsoleScreen s(10, 40, [&](std::string_view bytes) { sent += bytes; });
  s.Paste("ab\nc");
  EXPECT_EQ(sent, "ab\rc") << "line ends as Enter";
  sent.clear();
  s.Feed("\x1b[?2004h");
  s.Paste("ab");
  EXPECT_EQ(sent, "\x1b[200~ab\x1b[201~");
}

// Every line as text, a cell with a look of its own followed by "*".
std::vector<std::string> Everything(const ConsoleScreen& s) {
  std::vector<std::string> lines;
  std::vector<Cell> scratch;
  for (int line = 0; line < s.Lines(); ++line) {
    std::string text;
    for (const Cell& cell : s.Row(line, scratch)) {
      text += cell.ch < 0x80 ? static_cast<char>(cell.ch) : '#';
      if (cell.style != 0 || cell.foreground != -1 || cell.background != -1) text += '*';
    }
    lines.push_back(text);
  }
  return lines;
}

// A flood of lines fed in large pieces leaves the scroll-back, the screen and the cursor as the
// same bytes fed one at a time do.
TEST(ConsoleScreen, AFloodOfLinesEndsAsLineByLine) {
  std::string flood;
  for (int i = 0; i < 40; ++i) flood += std::to_string(i * 7919) + "\r\n";
  flood += std::string(10, 'w') + "\r\n\r\n";  // as wide as the screen; an empty line
  for (int i = 0; i < 20; ++i) flood += "line " + std::to_string(i) + "\r\n";
  const std::string tail = "part";
  std::string more;
  for (int i = 0; i < ConsoleScreen::kScrollBackLines + 100; ++i)
    more += std::to_string(i) + "\r\n";
  const std::vector<std::string> cases = {
      "first\r\n" + flood + tail,
      "\r\n\r\n\r\n\r\nabc\r" + flood,             // a row under the cursor not blank
      "\r\n\r\n\r\n\r\n" + flood + "\x1b[31mred",  // then a look of its own
      "\r\n\r\n\r\n\r\n" + flood + std::string(12, 'x') + "\r\n" + flood,  // a line wraps
      "\x1b[2;3r\r\n\r\n\r\n\r\n" + flood,  // a scroll region: never the fast way
      more,                                 // past the scroll-back's limit
  };
  // Five rows, and one: a console whose every line only passes.
  for (const int rows : {5, 1})
    for (const std::string& bytes : cases) {
      ConsoleScreen whole(rows, 10, nullptr), bytewise(rows, 10, nullptr);
      // Start at the bottom row, where a flood starts the fast way.
      whole.Feed("\r\n\r\n\r\n\r\n");
      bytewise.Feed("\r\n\r\n\r\n\r\n");
      // In two pieces, the second starting inside a line, as reads from a pty come.
      whole.Feed(std::string_view(bytes).substr(0, bytes.size() / 3));
      whole.Feed(std::string_view(bytes).substr(bytes.size() / 3));
      for (char c : bytes) bytewise.Feed(std::string_view(&c, 1));
      EXPECT_EQ(Everything(whole), Everything(bytewise)) << bytes;
      EXPECT_EQ(whole.Lines(), bytewise.Lines());
      EXPECT_EQ(whole.CursorLine(), bytewise.CursorLine());
      EXPECT_EQ(whole.CursorColumn(), bytewise.CursorColumn());
    }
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

// Output that crashed or hung libvterm 0.1.4 when it reached the library as it came.
TEST(ConsoleScreen, OutputTheLibraryDoesNotSurviveIsKeptFromIt) {
  ConsoleScreen s(6, 10, nullptr);
  s.Feed("a\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17Hb\r\n");
  s.Feed("\x1b[bc\r\n");
  s.Feed("x\xe6\x97\xa5\x1b[80bd");
  EXPECT_EQ(Line(s, 0), "ab");
  EXPECT_EQ(Line(s, 1), "c");
  // Ten copies, as many as the screen is wide, wrapping as text does.
  EXPECT_EQ(Line(s, 2), "x####");
  EXPECT_EQ(Line(s, 3), "#####");
  EXPECT_EQ(Line(s, 4), "##d");

  // A console is never narrower than a wide character.
  s.Resize(4, 1);
  EXPECT_EQ(s.Columns(), ConsoleScreen::kMinColumns);
  s.Feed(
      "\r\n\xe6\x97\xa5\xe6\x97\xa5"
      "e");
  EXPECT_EQ(At(s, s.CursorLine(), 0).ch, U'e');
  EXPECT_EQ(At(s, s.CursorLine() - 1, 0).ch, U'\u65e5');
  EXPECT_EQ(At(s, s.CursorLine() - 2, 0).ch, U'\u65e5');
}

}  // namespace
}  // namespace machine::terminal
