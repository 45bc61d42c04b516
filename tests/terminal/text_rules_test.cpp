// The small rules the front ends share: UTF-8 decoding, text made safe for a host terminal,
// message-box answers and the dialog's text wrapping.
#include <gtest/gtest.h>

#include "machine/terminal/dialog_layout.h"
#include "machine/terminal/message_box.h"
#include "machine/terminal/utf8.h"
#include "machine/terminal/visible_text.h"
#include "platform/user16.h"

namespace {

using namespace machine::terminal;

TEST(Utf8Test, DecodesLenientlyAndCutsOnlyBetweenCharacters) {
  struct Case {
    std::string bytes;
    char32_t ch;
    size_t length;
  };
  for (const Case& c : std::vector<Case>{
           {"A", U'A', 1},
           {"\xc3\xa9", U'\u00e9', 2},
           {"\xf0\x9f\x98\x80", U'\U0001F600', 4},
           {"\xc0\xaf", kReplacement, 1},          // overlong
           {"\xed\xa0\x80", kReplacement, 1},      // surrogate
           {"\xf4\x90\x80\x80", kReplacement, 1},  // past U+10FFFF
           {"\xe6\x97"
            "A",
            kReplacement, 2},  // cut short: one replacement for both
       }) {
    const Decoded d = DecodeOne(c.bytes);
    EXPECT_EQ(d.ch, c.ch) << c.bytes;
    EXPECT_EQ(d.length, c.length) << c.bytes;
  }
  bool complete = true;
  DecodeOne("\xe6\x97", &complete);
  EXPECT_FALSE(complete);

  EXPECT_EQ(CutAtCharacter("a\xc3\xa9", 2), 1u);
  EXPECT_EQ(CutAtCharacter("a\xc3\xa9", 3), 3u);
  EXPECT_EQ(CutAtCharacter("\xe6\x97\xa5\xe6\x97\xa5", 5), 3u);
  EXPECT_EQ(CutAtCharacter("ab\xff\xff", 3), 3u);  // not inside a sequence: cut as asked

  EXPECT_EQ(CellWidth(U'a'), 1);
  EXPECT_EQ(CellWidth(U'\u0301'), 0);
  EXPECT_EQ(CellWidth(U'\u65E5'), 2);
  EXPECT_EQ(CellWidth(U'\U0001F600'), 2);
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
