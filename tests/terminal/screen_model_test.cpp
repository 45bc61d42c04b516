#include "machine/terminal/window/screen_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/text/utf8_locale.h"

namespace {

using machine::terminal::Cell;
using machine::terminal::CellPos;
using machine::terminal::kWideTail;
using machine::terminal::ScreenModel;

std::vector<std::string> Rows(const ScreenModel& s) {
  std::vector<std::string> rows;
  for (int r = 0; r < s.Lines(); ++r) rows.push_back(s.RowText(r));
  return rows;
}

struct WriteCase {
  const char* what;
  std::vector<std::string> writes;  // into a buffer of 5 columns and 3 lines
  std::vector<std::string> rows;
  int cursorRow, cursorColumn;
  uint64_t dropped;
};

class ScreenModelWrites : public testing::TestWithParam<WriteCase> {};

TEST_P(ScreenModelWrites, LeaveTheBufferAndCursorAsTheWindowShowsThem) {
  const WriteCase& c = GetParam();
  ScreenModel s;
  s.Create(5, 3, "t");
  for (const std::string& w : c.writes) s.Write(w);
  EXPECT_EQ(Rows(s), c.rows);
  EXPECT_EQ(s.CursorRow(), c.cursorRow);
  EXPECT_EQ(s.CursorColumn(), c.cursorColumn);
  EXPECT_EQ(s.DroppedLines(), c.dropped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenModelWrites,
    testing::Values(
        WriteCase{"short line", {"abc"}, {"abc", "", ""}, 0, 3, 0},
        WriteCase{"CR LF ends the line", {"ab\r\ncd"}, {"ab", "cd", ""}, 1, 2, 0},
        WriteCase{"CR alone starts a new line", {"ab\rcd"}, {"ab", "cd", ""}, 1, 2, 0},
        WriteCase{"LF alone does nothing", {"ab\ncd\n"}, {"abcd", "", ""}, 0, 4, 0},
        WriteCase{"filling the last column wraps at once", {"abcde"}, {"abcde", "", ""}, 1, 0, 0},
        WriteCase{"so a full line then CR LF leaves a blank line",
                  {"abcde\r\n"},
                  {"abcde", "", ""},
                  2,
                  0,
                  0},
        WriteCase{"long text wraps", {"abcdefgh"}, {"abcde", "fgh", ""}, 1, 3, 0},
        WriteCase{"passing the last line drops the oldest",
                  {"1\r\n2\r\n3\r\n4"},
                  {"2", "3", "4"},
                  2,
                  1,
                  1},
        WriteCase{"wrapping on the last line drops it too",
                  {"1\r\n2\r\nabcdefg"},
                  {"2", "abcde", "fg"},
                  2,
                  2,
                  1},
        WriteCase{"pieces join", {"a", "b", "\r", "\n", "c"}, {"ab", "c", ""}, 1, 1, 0},
        WriteCase{"control characters take a cell each",
                  {"a\x1b[1m\tb"},
                  {"a\x1b[1m", "\tb", ""},
                  1,
                  2,
                  0},
        WriteCase{
            "UTF-8 is one cell a character", {"h\xc3\xa9llo!"}, {"h\xc3\xa9llo", "!", ""}, 1, 1, 0},
        WriteCase{"a sequence split over writes", {"\xc3", "\xa9"}, {"\xc3\xa9", "", ""}, 0, 1, 0},
        WriteCase{"a byte that is not UTF-8 shows as U+FFFD",
                  {"a\xff",
                   "\xc3"
                   "b"},
                  {"a\xef\xbf\xbd\xef\xbf\xbd"
                   "b",
                   "", ""},
                  0,
                  4,
                  0},
        WriteCase{"CR cuts a sequence short", {"\xe6\x97\r"}, {"\xef\xbf\xbd", "", ""}, 1, 0, 0},
        WriteCase{"a wide character takes two cells and never straddles lines",
                  {"abc\xe6\x97\xa5\xe6\x97\xa5"},
                  {"abc\xe6\x97\xa5", "\xe6\x97\xa5", ""},
                  1,
                  2,
                  0},
        WriteCase{"a combining mark joins the character before it, across a wrap",
                  {"abcde\xcc\x81"
                   "f"},
                  {"abcde\xcc\x81", "f", ""},
                  1,
                  1,
                  0},
        WriteCase{"a mark at a line's start stands on a blank",
                  {"a\r\xcc\x81"},
                  {"a", " \xcc\x81", ""},
                  1,
                  1,
                  0}),
    [](const testing::TestParamInfo<WriteCase>& info) {
      std::string name;
      for (const char* p = info.param.what; *p != 0; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// Marks count as the host's wcwidth counts them, so a name in an Indic script keeps its marks
// on their letters and the columns after it where the terminal puts them.
TEST(ScreenModelTest, HostWidthsPlaceMarksOnTheirLetters) {
  if (machine::text::Utf8Locale() == locale_t{}) GTEST_SKIP() << "no UTF-8 locale on this host";
  const std::string namaste = "\u0928\u092E\u0938\u094D\u0924\u0947";  // four cells
  ScreenModel s;
  s.Create(5, 2, "t");
  s.Write(namaste + ".txt");
  EXPECT_EQ(Rows(s), (std::vector<std::string>{namaste + ".", "txt"}));
  EXPECT_EQ(s.At(0, 2).mark, U'\u094D');
  EXPECT_EQ(s.At(0, 3).mark, U'\u0947');
  EXPECT_EQ(s.At(0, 4).ch, U'.');
}

TEST(ScreenModelTest, WideCharacterCellsAndSizesAreClamped) {
  ScreenModel s;
  s.Create(0, 0, "t");  // a zero setting still makes a usable buffer
  EXPECT_EQ(s.Columns(), 1);
  EXPECT_EQ(s.Lines(), 1);
  s.Create(1, 2, "t");
  s.Write("\xe6\x97\xa5");  // too wide for one column
  EXPECT_EQ(s.At(0, 0).ch, U'\uFFFD');
  s.Create(70000, 70000, "t");
  EXPECT_EQ(s.Columns(), ScreenModel::kMaxColumns);
  EXPECT_EQ(s.Lines(), ScreenModel::kMaxLines);

  s.Create(4, 2, "t");
  s.Write("\xe6\x97\xa5");
  EXPECT_EQ(s.At(0, 0).ch, U'\u65E5');
  EXPECT_EQ(s.At(0, 1).ch, kWideTail);
}

TEST(ScreenModelTest, EraseBackToBlanksAcrossAWrapAndStopsAtTheBufferStart) {
  ScreenModel s;
  s.Create(4, 3, "t");
  s.Write("ab");
  const CellPos start = s.Cursor();
  s.Write("cdef");
  ASSERT_EQ(Rows(s), (std::vector<std::string>{"abcd", "ef", ""}));
  s.EraseBackTo(start);
  EXPECT_EQ(Rows(s), (std::vector<std::string>{"ab", "", ""}));
  EXPECT_EQ(s.Cursor(), start);
  s.EraseBackTo(CellPos{start.line, 3});  // after the cursor: nothing to erase
  EXPECT_EQ(s.Cursor(), start);

  s.Write("\r1\r2\r3");  // "ab" is dropped off the top
  s.EraseBackTo(start);
  EXPECT_EQ(Rows(s), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(s.CursorRow(), 0);
  EXPECT_EQ(s.CursorColumn(), 0);
}

TEST(ScreenModelTest, CaptionTurnsInactive) {
  ScreenModel s;
  s.Create(10, 2, " Sample");
  EXPECT_EQ(s.Caption(), " Sample");
  s.SetInactive();
  EXPECT_TRUE(s.Inactive());
  EXPECT_EQ(s.Caption(), "(Inactive  Sample)");
}

}  // namespace

// A frame redraws the rows written since the last; a scroll moves them all.
TEST(ScreenModel, TellsTheRowsThatChanged) {
  ScreenModel s;
  s.Create(5, 3, "t");
  s.Damage().Clear();
  s.Write("ab\rc");
  EXPECT_TRUE(s.Damage().Changed(0));
  EXPECT_TRUE(s.Damage().Changed(1));
  EXPECT_FALSE(s.Damage().Changed(2));
  s.Damage().Clear();
  s.EraseBackTo(CellPos{0, 1});
  EXPECT_TRUE(s.Damage().Changed(0));
  EXPECT_TRUE(s.Damage().Changed(1));
  s.Damage().Clear();
  s.Write("\r\r\r");
  EXPECT_TRUE(s.Damage().Changed(2)) << "the lines moved up";
}
