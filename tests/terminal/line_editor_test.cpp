#include "machine/terminal/window/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/text/utf8.h"
#include "tests/support/code_pages.h"

namespace {

using machine::terminal::LineEditor;
using machine::terminal::LineHistory;
using machine::terminal::ScreenModel;

struct Fixture {
  ScreenModel screen;
  LineHistory history;
  Fixture(int columns, std::string_view prompt) {
    screen.Create(columns, 4, "t");
    screen.Write(prompt);
  }
};

TEST(LineEditorTest, EchoesBackspacesAndEndsTheLineOnEnter) {
  Fixture f(20, "> ");
  LineEditor e(f.screen, f.history, 259);
  for (char32_t c : std::u32string_view(U"abc")) EXPECT_TRUE(e.Type(c));
  EXPECT_EQ(f.screen.RowText(0), "> abc");
  e.Backspace();
  EXPECT_EQ(e.Text(), "ab");
  EXPECT_EQ(f.screen.RowText(0), "> ab");
  EXPECT_EQ(f.screen.CursorColumn(), 4);
  e.Backspace();
  e.Backspace();
  e.Backspace();  // nothing typed is left: the prompt stays
  EXPECT_EQ(f.screen.RowText(0), ">");
  EXPECT_EQ(f.screen.CursorColumn(), 2);
  e.Type(U'z');
  EXPECT_EQ(e.Finish(), "z");
  EXPECT_EQ(f.screen.CursorRow(), 1);
  EXPECT_EQ(f.screen.CursorColumn(), 0);
}

TEST(LineEditorTest, BackspaceGoesBackOverAWrapWideCharactersAndMarks) {
  Fixture f(4, "ab");
  LineEditor e(f.screen, f.history, 259);
  e.Type(U'c');
  e.Type(U'd');  // fills the last column: the cursor wraps
  ASSERT_EQ(f.screen.CursorRow(), 1);
  e.Backspace();
  EXPECT_EQ(f.screen.RowText(0), "abc");
  EXPECT_EQ(f.screen.CursorRow(), 0);
  EXPECT_EQ(f.screen.CursorColumn(), 3);

  e.Type(U'\u65E5');  // two cells wide: does not fit in the last column, goes to the next line
  EXPECT_EQ(f.screen.RowText(1), "\xe6\x97\xa5");
  e.Backspace();
  EXPECT_EQ(f.screen.RowText(1), "");
  EXPECT_EQ(f.screen.CursorRow(), 0);
  EXPECT_EQ(f.screen.CursorColumn(), 3);

  e.Type(U'e');
  e.Type(U'\u0301');  // combining acute: joins the e, and goes with it
  EXPECT_EQ(e.Text(), "ce\xcc\x81");
  e.Backspace();
  EXPECT_EQ(e.Text(), "c");
  EXPECT_EQ(f.screen.RowText(0), "abc");
}

TEST(LineEditorTest, RefusesControlCharactersAndWhatDoesNotFitWhole) {
  Fixture f(20, "");
  LineEditor e(f.screen, f.history, 3);
  EXPECT_FALSE(e.Type(U'\u0301'));  // a mark with nothing typed to join
  EXPECT_FALSE(e.Type(U'\x1b'));
  EXPECT_FALSE(e.Type(U'\x7f'));
  EXPECT_FALSE(e.Type(U'\u009b'));
  EXPECT_TRUE(e.Type(U'a'));
  EXPECT_TRUE(e.Type(U'b'));
  EXPECT_FALSE(e.Type(U'\u00e9'));  // two bytes, one left
  EXPECT_TRUE(e.Type(U'c'));
  EXPECT_FALSE(e.Type(U'd'));
  EXPECT_EQ(f.screen.RowText(0), "abc");
  EXPECT_EQ(e.Finish(), "abc");
}

TEST(LineEditorTest, BytesOfALocaleThatIsNotUtf8GoInAsTheyAre) {
  Fixture f(20, "> ");
  LineEditor e(f.screen, f.history, 4);
  EXPECT_TRUE(e.TypeByte('\xe9'));
  EXPECT_EQ(f.screen.RowText(0), "> \uFFFD") << "shown at once, not held for a later byte";
  EXPECT_TRUE(e.Type(U'a'));
  EXPECT_TRUE(e.TypeByte('\xfc'));
  EXPECT_EQ(e.Text(),
            "\xe9"
            "a\xfc");
  e.Backspace();
  EXPECT_EQ(e.Text(),
            "\xe9"
            "a");
  EXPECT_TRUE(e.TypeByte('\x80'));
  EXPECT_TRUE(e.TypeByte('\x81'));
  EXPECT_FALSE(e.TypeByte('\x82')) << "the program's room is full";
  EXPECT_EQ(e.Finish(),
            "\xe9"
            "a\x80\x81");
}

// Keys as a script: <L> <R> <H> <E> Left, Right, Home, End; <D> Delete, <B> Backspace; <U> <N>
// Up and Down (older, newer); anything else is typed.
void Press(LineEditor& e, std::u32string_view keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != U'<' || i + 2 >= keys.size() || keys[i + 2] != U'>') {
      e.Type(keys[i]);
      continue;
    }
    switch (keys[i + 1]) {
      case U'L':
        e.Left();
        break;
      case U'R':
        e.Right();
        break;
      case U'H':
        e.Home();
        break;
      case U'E':
        e.End();
        break;
      case U'D':
        e.Delete();
        break;
      case U'B':
        e.Backspace();
        break;
      case U'U':
        e.Older();
        break;
      case U'N':
        e.Newer();
        break;
      default:
        FAIL() << "no such key in the script";
    }
    i += 2;
  }
}

struct EditCase {
  const char* name;
  int columns;
  size_t maxBytes;
  std::u32string_view keys;
  std::string text, row0, row1;
  int cursorRow, cursorColumn;
};

TEST(LineEditorTest, KeysEditTheLineAndTheScreenShowsIt) {
  const EditCase cases[] = {
      {"insert in the middle", 20, 259, U"ac<L>b", "abc", "> abc", "", 0, 4},
      {"Home then type", 20, 259, U"bc<H>a", "abc", "> abc", "", 0, 3},
      {"End after Home", 20, 259, U"ab<H><E>c", "abc", "> abc", "", 0, 5},
      {"Delete under the cursor", 20, 259, U"abc<H><D>", "bc", "> bc", "", 0, 2},
      {"Delete at the end does nothing", 20, 259, U"abc<D>", "abc", "> abc", "", 0, 5},
      {"Backspace in the middle", 20, 259, U"abc<L><B>", "ac", "> ac", "", 0, 3},
      {"the cursor stops at both ends", 20, 259, U"ab<L><L><L>x<E><R>y", "xaby", "> xaby", "", 0,
       6},
      {"insert before a wrap moves it on", 6, 259, U"abcdef<H>x", "xabcdef", "> xabc", "def", 0, 3},
      {"Delete pulls the wrap back", 6, 259, U"abcdef<H><D><D><D>", "def", "> def", "", 0, 2},
      {"a wide character is one step", 20, 259, U"a\u65E5b<L><L>x", "ax\u65E5b", "> ax\u65E5b", "",
       0, 4},
      {"Delete takes a wide character whole", 20, 259, U"a\u65E5b<L><L><D>", "ab", "> ab", "", 0,
       3},
      {"the cursor stands on a wide character that wrapped", 5, 259, U"ab\u65E5c<L><L>",
       "ab\u65E5c", "> ab", "\u65E5c", 1, 0},
      {"a mark goes with its character", 20, 259, U"e\u0301x<L><L><D>", "x", "> x", "", 0, 2},
      {"Left steps over a mark", 20, 259, U"e\u0301<L>a", "ae\u0301", "> ae\u0301", "", 0, 3},
      {"a mark typed in the middle joins the character before", 20, 259, U"ab<L>\u0301", "a\u0301b",
       "> a\u0301b", "", 0, 3},
      {"a mark at the line's start is refused", 20, 259, U"ab<H>\u0301", "ab", "> ab", "", 0, 2},
      {"inserting past the room is refused", 20, 3, U"abc<H>x<E><B>\u00e9", "ab", "> ab", "", 0, 4},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(c.columns, "> ");
    LineEditor e(f.screen, f.history, c.maxBytes);
    Press(e, c.keys);
    EXPECT_EQ(e.Text(), c.text);
    EXPECT_EQ(f.screen.RowText(0), c.row0);
    EXPECT_EQ(f.screen.RowText(1), c.row1);
    EXPECT_EQ(f.screen.CursorRow(), c.cursorRow);
    EXPECT_EQ(f.screen.CursorColumn(), c.cursorColumn);
  }
}

TEST(LineEditorTest, UpAndDownRecallTheLinesTypedBefore) {
  struct RecallCase {
    std::u32string_view keys;
    std::string text;
  };
  const RecallCase cases[] = {
      {U"<U>", "a long line"},
      {U"<U><U>", "one"},
      {U"<U><U><U>", "one"},  // past the oldest
      {U"<U><U><N>", "a long line"},
      {U"<U><N>", ""},  // past the newest: an empty line
      {U"xy<N>", "xy"},
      {U"xy<U>", "a long line"},
      {U"<U><L><L><L><L>!<U><N>", "a long line"},  // the edit was not stored over the line
      {U"<U><H><D><D>", "long line"},
  };
  for (const RecallCase& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    Fixture f(30, "> ");
    f.history.Add("one");
    f.history.Add("a long line");
    LineEditor e(f.screen, f.history, 259);
    Press(e, c.keys);
    EXPECT_EQ(e.Text(), c.text);
    const std::string row = c.text.empty() ? ">" : "> " + c.text;  // trailing blanks are cut
    EXPECT_EQ(f.screen.RowText(0), row) << "nothing of a longer line is left";
  }
}

TEST(LineEditorTest, EnterKeepsTheLineOnceAndARecallIsCutToTheRoom) {
  Fixture f(30, "> ");
  const auto enter = [&f](size_t maxBytes, std::u32string_view keys) {
    LineEditor e(f.screen, f.history, maxBytes);
    Press(e, keys);
    return e.Finish();
  };
  EXPECT_EQ(enter(259, U"*.txt"), "*.txt");
  EXPECT_EQ(enter(259, U"<U>"), "*.txt");  // the same again: kept once
  EXPECT_EQ(enter(259, U""), "");          // an empty line is not kept
  EXPECT_EQ(enter(259, U"date"), "date");
  EXPECT_EQ(enter(259, U"<U><U>"), "*.txt");  // an older line again becomes the newest
  EXPECT_EQ(enter(259, U"<U><B>"), "*.tx");   // recalled then edited: a new line
  ASSERT_EQ(f.history.Size(), 4u);
  EXPECT_EQ(f.history.At(0), "*.txt");
  EXPECT_EQ(f.history.At(1), "date");
  EXPECT_EQ(f.history.At(2), "*.txt");
  EXPECT_EQ(f.history.At(3), "*.tx");

  f.history.Add("e\u0301e\u0301");
  EXPECT_EQ(enter(4, U"<U>"), "e\u0301e") << "cut whole characters first, then marks";
  EXPECT_EQ(enter(2, U"<U><U><U>"), "*.");
}

// The line's start scrolls off the top of a small buffer: editing still keeps the text whole and
// the cursor inside the buffer.
TEST(LineEditorTest, ALineLongerThanTheBufferStaysEditable) {
  ScreenModel screen;
  screen.Create(4, 2, "t");
  LineHistory history;
  LineEditor e(screen, history, 259);
  Press(e, U"abcdefghij\u65E5klmnop<H><D>x<R><R>\u0301<E><B><U>");
  EXPECT_EQ(e.Text(), "xbc\u0301defghij\u65E5klmno");
  EXPECT_LT(screen.CursorRow(), 2);
  EXPECT_LT(screen.CursorColumn(), 4);
  EXPECT_EQ(e.Finish(), "xbc\u0301defghij\u65E5klmno");
}

TEST(LineHistoryTest, DropsTheOldestPastItsBound) {
  LineHistory history;
  for (size_t i = 0; i <= LineHistory::kMaxLines; ++i) history.Add(std::to_string(i));
  ASSERT_EQ(history.Size(), LineHistory::kMaxLines);
  EXPECT_EQ(history.At(0), "1");
  EXPECT_EQ(history.At(LineHistory::kMaxLines - 1), std::to_string(LineHistory::kMaxLines));
}

// Typed under a code page, a line takes only what its ANSI page holds, and its room is counted
// in that page's bytes (é one byte of 1252, 日 two of 932).
TEST(LineEditorTest, TakesOnlyWhatTheTypingPageHolds) {
  const struct {
    const char* page;
    std::u32string_view typed;
    size_t room;
    std::string_view line;  // as the editor gives it, host UTF-8
  } cases[] = {
      {"1252", U"é日ü", 259, "\xC3\xA9\xC3\xBC"},
      {"1252", U"éééé", 3, "\xC3\xA9\xC3\xA9\xC3\xA9"},
      {"932", U"日本語", 5, "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"932", U"éa", 259, "a"},
      {"utf-8", U"é日", 5, "\xC3\xA9\xE6\x97\xA5"},
  };
  for (const auto& c : cases) {
    Fixture f(40, "> ");
    f.screen.SetTypingPage(test_support::CodePageNamed(c.page));
    LineEditor e(f.screen, f.history, c.room);
    for (const char32_t ch : c.typed) e.Type(ch);
    EXPECT_EQ(f.screen.RowText(0), "> " + std::string(c.line)) << c.page;  // nothing else echoed
    EXPECT_EQ(e.Finish(), c.line) << c.page;
    // A line typed in one piece (the plain front end) is taken the same way.
    std::string whole;
    for (const char32_t ch : c.typed) machine::text::AppendUtf8(whole, ch);
    EXPECT_EQ(machine::terminal::TypeableLine(test_support::CodePageNamed(c.page), whole, c.room),
              c.line)
        << c.page;
  }
  // Backspace gives the room back.
  Fixture f(40, "> ");
  f.screen.SetTypingPage(test_support::CodePageNamed("932"));
  LineEditor e(f.screen, f.history, 2);
  EXPECT_TRUE(e.Type(U'日'));
  EXPECT_FALSE(e.Type(U'a'));
  e.Backspace();
  EXPECT_TRUE(e.Type(U'本'));
}

}  // namespace
