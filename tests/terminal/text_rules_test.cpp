// The small rules the front ends share: character widths, text made safe for a host terminal,
// message-box answers and the dialog's text wrapping.
#include <gtest/gtest.h>

#include "machine/terminal/desktop/dialog_layout.h"
#include "machine/terminal/window/cell_width.h"
#include "machine/terminal/window/message_box.h"
#include "machine/terminal/window/visible_text.h"
#include "machine/text/utf8_locale.h"
#include "platform/user16.h"

namespace {

using namespace machine::terminal;

TEST(CellWidthTest, FollowsTheHostsWcwidthClampedToOneCellWhereItPrintsNothing) {
  if (machine::text::Utf8Locale() == locale_t{}) GTEST_SKIP() << "no UTF-8 locale on this host";
  struct Case {
    char32_t ch;
    int width;
  };
  for (const Case& c : std::vector<Case>{
           {U'a', 1},
           {U'\u00e9', 1},
           {U'\u0301', 0},      // combining acute
           {U'\u0928', 1},      // DEVANAGARI LETTER NA
           {U'\u094D', 0},      // DEVANAGARI SIGN VIRAMA: a mark the host counts as none
           {U'\u0947', 0},      // DEVANAGARI VOWEL SIGN E
           {U'\u200B', 0},      // zero width space
           {U'\u65E5', 2},      // CJK
           {U'\u3000', 2},      // ideographic space
           {U'\U0001F600', 2},  // emoji
           {U'\u0378', 1},      // unassigned: wcwidth -1, shown as one replacement cell
           {U'\u2028', 1},      // line separator: the same
           {U'\U0010FFFF', 1},
       }) {
    EXPECT_EQ(CellWidth(c.ch), c.width) << std::hex << static_cast<uint32_t>(c.ch);
  }
  EXPECT_EQ(DrawnWidth(U'\x1b'), 1);
}

TEST(VisibleTextTest, NothingButCrAndLfActsOnTheTerminal) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : std::vector<Case>{
           {"plain\r\n", "plain\r\n"},
           {"a\x1b[2Jb", "a^[[2Jb"},
           {std::string("\0\x07\x08\x7f", 4), "^@^G^H^?"},
           {"\xc2\x9b"
            "31m",
            "\xef\xbf\xbd"
            "31m"},  // C1 CSI
           {"\x9b"
            "31m",
            "\xef\xbf\xbd"
            "31m"},  // a lone byte that is no UTF-8
           {"caf\xc3\xa9 \xe6\x97\xa5", "caf\xc3\xa9 \xe6\x97\xa5"},
           {"end\xe6\x97", "end\xef\xbf\xbd"},
       }) {
    EXPECT_EQ(MakeVisible(c.in), c.out) << c.in;
  }
  VisibleText stream;  // a sequence split between writes passes whole
  EXPECT_EQ(stream.Filter("x\xe6\x97"), "x");
  EXPECT_EQ(stream.Filter("\xa5\x1b"), "\xe6\x97\xa5^[");
}

TEST(MessageBoxTest, AnswersByLabelOrLetterInAnyCase) {
  const ButtonSet yesNo = ButtonsOf(platform::MB_YESNO | platform::MB_ICONQUESTION);
  struct Case {
    const char* typed;
    std::optional<int16_t> answer;
  };
  for (const Case& c : std::vector<Case>{{"y", platform::IDYES},
                                         {"YES", platform::IDYES},
                                         {" Yes\r", platform::IDYES},
                                         {"n", platform::IDNO},
                                         {"No", platform::IDNO},
                                         {"ye", std::nullopt},
                                         {"", std::nullopt},
                                         {"yes please", std::nullopt},
                                         {"ok", std::nullopt}}) {
    EXPECT_EQ(AnswerFromText(c.typed, yesNo), c.answer) << c.typed;
  }
  EXPECT_EQ(AnswerFromKey(U'N', yesNo), platform::IDNO);
  EXPECT_EQ(AnswerFromKey(U'\u00fd', yesNo), std::nullopt);
}

TEST(MessageBoxTest, NoAnswerAndScriptedAnswersFollowTheBoxsButtons) {
  struct Case {
    uint16_t style;
    int16_t none, yes;
    size_t defaultButton;
  };
  constexpr int16_t IDCANCEL = 2, IDABORT = 3, IDRETRY = 4;
  for (const Case& c : std::vector<Case>{
           {platform::MB_YESNO, platform::IDNO, platform::IDYES, 0},
           {platform::MB_YESNO | 0x100, platform::IDNO, platform::IDYES, 1},  // MB_DEFBUTTON2
           {platform::MB_OK, platform::IDOK, platform::IDOK, 0},
           {0x0003, IDCANCEL, platform::IDYES, 0},         // MB_YESNOCANCEL
           {0x0002, IDABORT, IDRETRY, 0},                  // MB_ABORTRETRYIGNORE
           {0x0001 | 0x200, IDCANCEL, platform::IDOK, 0},  // no third button to default to
       }) {
    const ButtonSet set = ButtonsOf(c.style);
    EXPECT_EQ(NoAnswer(set), c.none) << c.style;
    EXPECT_EQ(ScriptedAnswer(Answers::No, set), c.none) << c.style;
    EXPECT_EQ(ScriptedAnswer(Answers::Yes, set), c.yes) << c.style;
    EXPECT_EQ(set.defaultButton, c.defaultButton) << c.style;
  }
}

TEST(DialogLayoutTest, WrapsAtBlanksAndLineEnds) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  };
  for (const Case& c : std::vector<Case>{
           {"Error calling 32 bit function, continue?",
            20,
            {"Error calling 32 bit", "function, continue?"}},
           {"one\r\ntwo\n\nthree", 10, {"one", "two", "", "three"}},
           {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
           {"\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5",
            5,
            {"\xe6\x97\xa5\xe6\x97\xa5", "\xe6\x97\xa5"}},
           {"", 10, {""}},
       }) {
    EXPECT_EQ(WrapText(c.text, c.width), c.lines) << c.text;
  }
}

TEST(DialogLayoutTest, CentresTheBoxAndFindsItsButtons) {
  const ButtonSet set = ButtonsOf(platform::MB_YESNO);
  const DialogLayout d =
      LayOutDialog("Error calling 32 bit function, continue?", "Call32", set, 80, 24);
  EXPECT_EQ(d.lines, std::vector<std::string>{"Error calling 32 bit function, continue?"});
  EXPECT_EQ(d.frame.width, 44);
  EXPECT_EQ(d.frame.height, 6);
  EXPECT_EQ(d.frame.x, 18);
  EXPECT_EQ(d.frame.y, 9);
  ASSERT_EQ(d.buttons.size(), 2u);
  EXPECT_EQ(ButtonAt(d, d.buttons[0].x, d.buttons[0].y), 0);
  EXPECT_EQ(ButtonAt(d, d.buttons[1].x + d.buttons[1].width - 1, d.buttons[1].y), 1);
  EXPECT_EQ(ButtonAt(d, d.buttons[0].x + d.buttons[0].width, d.buttons[0].y), -1);  // the gap
  for (const Rect& b : d.buttons) EXPECT_TRUE(d.frame.Contains(b.x + b.width - 1, b.y));

  // A screen too small for the question keeps the box on it.
  const DialogLayout tiny = LayOutDialog(std::string(500, 'x'), "Call32", set, 30, 8);
  EXPECT_LE(tiny.frame.x + tiny.frame.width, 30);
  EXPECT_LE(tiny.frame.y + tiny.frame.height, 8);
}

}  // namespace
