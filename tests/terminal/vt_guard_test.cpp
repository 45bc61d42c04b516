#include "machine/terminal/console/vt_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace machine::terminal {
namespace {

std::string Guarded(std::string_view bytes, int columns = 80) {
  VtGuard guard;
  guard.SetColumns(columns);
  std::string out;
  guard.Filter(bytes, out);
  return out;
}

std::string Params(int count) {
  std::string s;
  for (int i = 1; i <= count; ++i) s += (i > 1 ? ";" : "") + std::to_string(i);
  return s;
}

struct Case {
  const char* name;
  std::string in, out;
};

TEST(VtGuard, PassesWhatIsWellFormedAndWithinLimitsAndDropsTheRest) {
  const Case cases[] = {
      {"text and controls", "ab\r\n\t\xe6\x97\xa5", "ab\r\n\t\xe6\x97\xa5"},
      {"SGR with sub-parameters", "\x1b[38:5:196;1mX", "\x1b[38:5:196;1mX"},
      {"private mode", "\x1b[?1049h", "\x1b[?1049h"},
      {"empty parameters kept", "\x1b[;5H", "\x1b[;5H"},
      {"leading zeros read as the value", "\x1b[007C", "\x1b[7C"},
      {"a value clamped", "\x1b[99999999999999999999A", "\x1b[32767A"},
      {"sixteen parameters pass", "\x1b[" + Params(16) + "m", "\x1b[" + Params(16) + "m"},
      {"seventeen are dropped", "a\x1b[" + Params(17) + "Hb", "ab"},
      {"a private marker after a parameter", "\x1b[1?h.", "."},
      {"three intermediates", "\x1b[1 !\"p.", "."},
      {"a control inside a CSI acts at once", "\x1b[1\n2H", "\n\x1b[12H"},
      {"ESC cancels a CSI",
       "\x1b[12\x1b"
       "7",
       "\x1b"
       "7"},
      {"CAN cancels a CSI", "\x1b[12\x18Z", "\x18Z"},
      {"text inside a CSI breaks it", "\x1b[1\xc3\xa9", "\xc3\xa9"},
      {"DEL is ignored everywhere", "a\x7f\x1b[1\x7fm", "a\x1b[1m"},
      {"an ESC sequence with an intermediate", "\x1b(0q\x1b(B", "\x1b(0q\x1b(B"},
      {"an introducer after an intermediate", "\x1b([b\x1b)]x\x1b*P.", "bx."},
      {"OSC ended by BEL or ST", "\x1b]0;t\xc3\xa9\x07\x1b]2;u\x1b\\",
       "\x1b]0;t\xc3\xa9\x1b\\\x1b]2;u\x1b\\"},
      {"a string too long is dropped", "\x1b]0;" + std::string(5000, 'x') + "\x07z", "z"},
      {"a status request", "\x1bP$q\"q\x1b\\", "\x1bP$q\"q\x1b\\"},
      {"any other DCS", "\x1bP$q0\x1b\\\x1bP1$qm\x1b\\\x1bPqdata\x1b\\.", "."},
      {"SOS, PM and APC dropped", "\x1bXa\x1b\\\x1b^b\x1b\\\x1b_c\x1b\\d", "d"},
      {"REP copies the character before it", "x\x1b[3b", "xxxx"},
      {"REP of a wide character", "x\xe6\x97\xa5\x1b[2b", "x\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5"},
      {"REP keeps the marks on it", "e\xcc\x81\x1b[b",
       "e\xcc\x81"
       "e\xcc\x81"},
      {"REP with nothing before it", "\x1b[b", ""},
      {"REP after a control", "x\r\x1b[5b", "x\r"},
      {"REP after a sequence", "x\x1b[m\x1b[5b", "x\x1b[m"},
      {"REP after a cut-short character", "\xe6\x97\x1b[5b", "\xe6\x97"},
      {"REP's count clamped to the screen", "x\x1b[999b", std::string(9, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(Guarded(c.in, 8), c.out) << c.name;
}

TEST(VtGuard, ASequenceMayArriveSplitOverWrites) {
  const std::string whole = "a\x1b]0;title\x07\x1b[1;31mb\xe6\x97\xa5\x1b[2bc\x1bP$qm\x1b\\";
  const std::string expected = Guarded(whole);
  VtGuard guard;
  std::string out;
  for (char byte : whole) guard.Filter(std::string_view(&byte, 1), out);
  EXPECT_EQ(out, expected);
  EXPECT_NE(expected.find("\x1b[1;31m"), std::string::npos);
}

}  // namespace
}  // namespace machine::terminal
