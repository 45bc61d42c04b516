// The machine's UTF-8 decoding: every ill-formed part is one unit, and nothing valid is lost.
#include "machine/text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace machine::text {
namespace {

// Every unit of `bytes` as (code point or 0 for an ill-formed part, bytes taken).
std::vector<std::pair<char32_t, size_t>> Units(std::string_view bytes) {
  std::vector<std::pair<char32_t, size_t>> units;
  while (!bytes.empty()) {
    const Decoded d = DecodeOne(bytes);
    EXPECT_TRUE(d.valid || d.ch == kReplacement);
    units.emplace_back(d.valid ? d.ch : 0, d.length);
    bytes.remove_prefix(d.length);
  }
  return units;
}

TEST(Utf8Test, EachIllFormedPartIsOneUnit) {
  struct Case {
    std::string bytes;
    std::vector<std::pair<char32_t, size_t>> units;
  };
  for (const Case& c : std::vector<Case>{
           {"A\xc3\xa9", {{U'A', 1}, {U'\u00e9', 2}}},
           {"\xf0\x9f\x98\x80", {{U'\U0001F600', 4}}},
           {"\xef\xbf\xbd", {{kReplacement, 3}}},                   // a real U+FFFD is valid
           {"\xc0\x80", {{0, 1}, {0, 1}}},                          // overlong NUL: two stray bytes
           {"\xe0\x80\xaf", {{0, 1}, {0, 1}, {0, 1}}},              // overlong three-byte form
           {"\xed\xa0\x80", {{0, 1}, {0, 1}, {0, 1}}},              // a surrogate
           {"\xf4\x90\x80\x80", {{0, 1}, {0, 1}, {0, 1}, {0, 1}}},  // past U+10FFFF
           {"\xff\xfe", {{0, 1}, {0, 1}}},
           {"\xe6\x97"
            "A",
            {{0, 2}, {U'A', 1}}},  // the valid start of a character cut short is one part
           {"\xf0\x9f\x98\xc3\xa9", {{0, 3}, {U'\u00e9', 2}}},
       }) {
    EXPECT_EQ(Units(c.bytes), c.units) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8Test, ASequenceCutShortByTheEndIsIncomplete) {
  for (const std::string bytes : {"\xe6\x97", "\xf0\x9f\x98", "\xc3"}) {
    bool complete = true;
    const Decoded d = DecodeOne(bytes, &complete);
    EXPECT_FALSE(complete) << testing::PrintToString(bytes);
    EXPECT_EQ(d.length, bytes.size());
  }
  bool complete = false;
  DecodeOne(
      "\xe6\x97"
      "A",
      &complete);
  EXPECT_TRUE(complete);  // ill-formed, but nothing more can make it whole
}

TEST(Utf8Test, EncodesAndCutsOnlyBetweenCharacters) {
  std::string out;
  for (const char32_t ch :
       {U'A', U'\u00e9', U'\u65e5', U'\U0001F600', char32_t{0xD800}, char32_t{0x110000}}) {
    AppendUtf8(out, ch);
  }
  EXPECT_EQ(out, "A\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80\xef\xbf\xbd\xef\xbf\xbd");

  EXPECT_EQ(CutAtCharacter("a\xc3\xa9", 2), 1u);
  EXPECT_EQ(CutAtCharacter("a\xc3\xa9", 3), 3u);
  EXPECT_EQ(CutAtCharacter("\xe6\x97\xa5\xe6\x97\xa5", 5), 3u);
  EXPECT_EQ(CutAtCharacter("ab\xff\xff", 3), 3u);  // not inside a sequence: cut as asked
  EXPECT_EQ(CutAtCharacter("\xe6\x97"
                           "A",
                           2),
            2u);  // after an ill-formed part
}

}  // namespace
}  // namespace machine::text
