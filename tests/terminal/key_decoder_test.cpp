#include "machine/terminal/curses/key_decoder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace machine::terminal {
namespace {

constexpr Modifiers kShift{true, false, false}, kAlt{false, true, false}, kCtrl{false, false, true};

// Everything the bytes decode to, with what waits taken as it stands at the end.
std::vector<InputEvent> Decode(const std::string& bytes, bool utf8 = true) {
  KeyDecoder d(utf8);
  d.Feed(bytes);
  std::vector<InputEvent> out;
  while (std::optional<InputEvent> e = d.Next()) out.push_back(*e);
  d.Expire();
  while (std::optional<InputEvent> e = d.Next()) out.push_back(*e);
  return out;
}

TEST(KeyDecoder, EveryTerminalsFormOfTheEditingAndFunctionKeys) {
  struct Case {
    std::string bytes;
    Key key;
  };
  const Key home = CodeKey(KeyCode::Home), end = CodeKey(KeyCode::End);
  for (const Case& c : std::vector<Case>{
           {"\x1b[1~", home},  // screen, tmux, the Linux console
           {"\x1b[7~", home},  // rxvt
           {"\x1b[H", home},   // xterm
           {"\x1bOH", home},   // xterm in application mode
           {"\x1b[4~", end},
           {"\x1b[8~", end},
           {"\x1b[F", end},
           {"\x1bOF", end},
           {"\x1b[2~", CodeKey(KeyCode::Insert)},
           {"\x1b[3~", CodeKey(KeyCode::Delete)},
           {"\x1b[5~", CodeKey(KeyCode::PageUp)},
           {"\x1b[6~", CodeKey(KeyCode::PageDown)},
           {"\x1b[5;2~", CodeKey(KeyCode::PageUp, kShift)},  // xterm's modifier parameter
           {"\x1b[5$", CodeKey(KeyCode::PageUp, kShift)},    // rxvt's Shift
           {"\x1b[7^", CodeKey(KeyCode::Home, kCtrl)},       // rxvt's Ctrl
           {"\x1bOP", FunctionKey(1)},
           {"\x1b[11~", FunctionKey(1)},  // rxvt
           {"\x1b[[A", FunctionKey(1)},   // the Linux console
           {"\x1b[[E", FunctionKey(5)},
           {"\x1b[15~", FunctionKey(5)},
           {"\x1b[17~", FunctionKey(6)},
           {"\x1b[24~", FunctionKey(12)},
           {"\x1b[1;2P", FunctionKey(1, kShift)},
           {"\x1bO2P", FunctionKey(1, kShift)},  // old xterm
           {"\x1b[1;3S", FunctionKey(4, kAlt)},  // Alt+F4
           {"\x1b[17;2~", FunctionKey(6, kShift)},
           {"\x1b[29~", FunctionKey(6, kShift)},  // rxvt's Shift+F6
           {"\x1bOA", CodeKey(KeyCode::Up)},
           {"\x1b[1;5C", CodeKey(KeyCode::Right, kCtrl)},
           {"\x1b[a", CodeKey(KeyCode::Up, kShift)},  // rxvt
           {"\x1bOd", CodeKey(KeyCode::Left, kCtrl)},
           {"\x1b\x1b[A", CodeKey(KeyCode::Up, kAlt)},  // rxvt's Alt
           {"\x1b[Z", CodeKey(KeyCode::Tab, kShift)},
           {"\x1b\x1b[Z", CodeKey(KeyCode::Tab, Modifiers{true, true, false})},
           {"\x1bOM", CodeKey(KeyCode::Enter)},
           {"\x1b[99;5u", CharKey(U'c', kCtrl)},
           {"\r", CodeKey(KeyCode::Enter)},
           {"\t", CodeKey(KeyCode::Tab)},
           {"\x7f", CodeKey(KeyCode::Backspace)},
           {"\x03", CharKey(3)},
           {"\x1b", CodeKey(KeyCode::Escape)},
           {"\x1b\x1b", CodeKey(KeyCode::Escape, kAlt)},
           {"\x1b ", CharKey(U' ', kAlt)},
           {"\x1b\t", CodeKey(KeyCode::Tab, kAlt)},
           {"\x1b[", CharKey(U'[', kAlt)},
           {"\xc3\xa9", CharKey(U'\u00e9')},
       }) {
    const std::vector<InputEvent> got = Decode(c.bytes);
    ASSERT_EQ(got.size(), 1u) << testing::PrintToString(c.bytes);
    ASSERT_TRUE(std::holds_alternative<Key>(got[0])) << testing::PrintToString(c.bytes);
    EXPECT_EQ(std::get<Key>(got[0]), c.key) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, AnUnknownSequenceIsDroppedWhole) {
  for (const std::string unknown :
       {"\x1b[99z", "\x1b[?1;2c", "\x1b[200~", "\x1b[I", "\x1b[9~", "\x1bOz", "\x1b[[Z"}) {
    const std::vector<InputEvent> got = Decode(unknown + "ab");
    ASSERT_EQ(got.size(), 2u) << testing::PrintToString(unknown);
    EXPECT_EQ(std::get<Key>(got[0]), CharKey(U'a'));
    EXPECT_EQ(std::get<Key>(got[1]), CharKey(U'b'));
  }
  // Cut short by a control character, the sequence goes and the character stays.
  const std::vector<InputEvent> cut = Decode("\x1b[12\r");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(std::get<Key>(cut[0]), CodeKey(KeyCode::Enter));
  // A sequence still open when nothing more comes is no typed text either.
  EXPECT_TRUE(Decode("\x1b[1;5").empty());
}

TEST(KeyDecoder, KeysArriveInPieces) {
  KeyDecoder d(true);
  d.Feed("\x1b");
  EXPECT_FALSE(d.Next()) << "an Esc may start a sequence";
  d.Feed("[1");
  EXPECT_FALSE(d.Next());
  d.Feed("~\xe2\x82");
  EXPECT_EQ(std::get<Key>(*d.Next()), CodeKey(KeyCode::Home));
  EXPECT_FALSE(d.Next()) << "half a character waits for the rest";
  d.Feed("\xac");
  EXPECT_EQ(std::get<Key>(*d.Next()), CharKey(U'\u20ac'));
  d.Feed("\x1b");
  d.Expire();
  EXPECT_EQ(std::get<Key>(*d.Next()), CodeKey(KeyCode::Escape)) << "nothing came after it";
}

TEST(KeyDecoder, MouseReportsInBothEncodings) {
  struct Case {
    std::string bytes;
    Mouse mouse;
  };
  for (const Case& c : std::vector<Case>{
           {"\x1b[M !!", Mouse{Mouse::Action::Press, 0, 0, 0, {}}},
           {"\x1b[M#+*", Mouse{Mouse::Action::Release, 0, 10, 9, {}}},
           {"\x1b[M@++", Mouse{Mouse::Action::Motion, 0, 10, 10, {}}},
           {"\x1b[<0;300;70M", Mouse{Mouse::Action::Press, 0, 299, 69, {}}},
           {"\x1b[<0;300;70m", Mouse{Mouse::Action::Release, 0, 299, 69, {}}},
           {"\x1b[<2;1;1M", Mouse{Mouse::Action::Press, 2, 0, 0, {}}},
           {"\x1b[<4;5;6M", Mouse{Mouse::Action::Press, 0, 4, 5, kShift}},
           {"\x1b[<32;5;6M", Mouse{Mouse::Action::Motion, 0, 4, 5, {}}},
           {"\x1b[<64;5;6M", Mouse{Mouse::Action::WheelUp, 0, 4, 5, {}}},
           {"\x1b[<65;5;6M", Mouse{Mouse::Action::WheelDown, 0, 4, 5, {}}},
       }) {
    const std::vector<InputEvent> got = Decode(c.bytes);
    ASSERT_EQ(got.size(), 1u) << testing::PrintToString(c.bytes);
    ASSERT_TRUE(std::holds_alternative<Mouse>(got[0])) << testing::PrintToString(c.bytes);
    EXPECT_EQ(std::get<Mouse>(got[0]), c.mouse) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, BytesAboveAsciiUnderALocaleThatIsNotUtf8) {
  const std::vector<InputEvent> got = Decode("\xe9\x1b\xe9", false);
  ASSERT_EQ(got.size(), 2u);
  Key byte = CharKey(0xE9);
  byte.byte = true;
  EXPECT_EQ(std::get<Key>(got[0]), byte);
  byte.mods = kAlt;
  EXPECT_EQ(std::get<Key>(got[1]), byte);
}

}  // namespace
}  // namespace machine::terminal
