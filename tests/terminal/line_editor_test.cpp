#include "machine/terminal/window/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/text/utf8.h"
#include "tests/support/code_pages.h"

namespace {

using machine::terminal::LineEditor;
using machine::terminal::ScreenModel;

struct Fixture {
  ScreenModel screen;
  Fixture(int columns, std::string_view prompt) {
    screen.Create(columns, 4, "t");
    screen.Write(prompt);
  }
};

TEST(LineEditorTest, EchoesBackspacesAndEndsTheLineOnEnter) {
  Fixture f(20, "> ");
  LineEditor e(f.screen, 259);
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
  LineEditor e(f.screen, 259);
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
  LineEditor e(f.screen, 3);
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

}  // namespace

TEST(LineEditorTest, BytesOfALocaleThatIsNotUtf8GoInAsTheyAre) {
  Fixture f(20, "> ");
  LineEditor e(f.screen, 4);
  EXPECT_TRUE(e.TypeByte('\xe9'));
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
    LineEditor e(f.screen, c.room);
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
  LineEditor e(f.screen, 2);
  EXPECT_TRUE(e.Type(U'日'));
  EXPECT_FALSE(e.Type(U'a'));
  e.Backspace();
  EXPECT_TRUE(e.Type(U'本'));
}
