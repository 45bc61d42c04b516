/*
 * Runs tables of patterns and names through two separate wildcard matchers and checks each answer.
 * The Win32 matcher takes its pattern as text and a name folded by FoldCase, and can try a short
 * name as well. The DOS matcher first turns pattern and name into eleven characters, eight for the
 * name and three for the extension, and compares those. A last table checks how a search mask
 * filters entries by attribute.
 */
#include <gtest/gtest.h>

#include "machine/hostfs/case_fold.h"
#include "machine/hostfs/wildcard_dos.h"
#include "machine/hostfs/wildcard_win32.h"

namespace machine::hostfs {
namespace {

TEST(Win32Wildcard, PatternsMatchAsOnWindowsNt) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "anything.at.all", true},
      {"*", ".", true},
      {"*.*", "README", true},  // "*.*" is every name
      {"*.*", "a.b.c", true},
      {"*.*", "..", true},
      {"*.", "README", true},  // "*." is names without an extension
      {"*.", "a.txt", false},
      {"*.txt", "a.txt", true},
      {"*.txt", "A.TXT", true},
      {"*.txt", "a.b.txt", true},
      {"*.txt", "a.txtx", false},
      {"*.txt", "atxt", false},
      {"*.tx?", "a.tx", true},  // '?' matches nothing at the end
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?", "a", true},
      {"a??.txt", "a.txt", true},  // '?' matches nothing before a period
      {"a??.txt", "abcd.txt", false},
      {"a?b", "a.b", false},  // '?' never matches a period
      {"ab.*", "ab", true},   // ".*" matches the end
      {"ab.*", "ab.c", true},
      {"ab.*", "abc", false},
      {"ab.?", "ab", true},
      {"abc.", "abc", true},  // trailing periods and spaces are dropped
      {"abc. .", "abc", true},
      {"abc.", "abc.d", false},
      {"*b*", "abc", true},
      {"*c", "abcd", false},
      {"a*z", "a.b.z", true},
      {"\xC3\xA9*", "\xC3\xA9t\xC3\xA9", true},
      {"", "x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Win32Pattern(c.pattern).Matches(FoldCase(c.name)), c.match)
        << c.pattern << " vs " << c.name;
  }
}

TEST(Win32Wildcard, EntryMatchesByLongThenShortName) {
  // As Windows documents: "*1" finds "LongFile name" through its alias LONGFI~1.
  const Win32Pattern ends1("*1");
  // The long name ends in "e", so the match comes from the alias; with an empty alias, as in the
  // next check, nothing is left to match.
  EXPECT_TRUE(ends1.MatchesEntry(FoldCase("LongFile name"), "LONGFI~1"));
  EXPECT_FALSE(ends1.MatchesEntry(FoldCase("LongFile name"), ""));
  // The long name goes on past "htm", so the hit comes from the alias, passed in upper case and
  // unfolded.
  EXPECT_TRUE(Win32Pattern("*.htm").MatchesEntry(FoldCase("page.html"), "PAGE~1.HTM"));
  EXPECT_FALSE(Win32Pattern("x").HasWildcards());
  EXPECT_TRUE(Win32Pattern("x?").HasWildcards());
}

// Padding spaces are kept, so the expected strings must be eleven characters long.
std::string Str(const Name11& n) {
  return std::string(n.begin(), n.end());
}

TEST(DosWildcard, ElevenCharacterForms) {
  const struct {
    const char* text;
    const char* pattern;
    const char* name;
  } cases[] = {
      {"*.*", "???????????", "*       *  "},
      {"*", "????????   ", "*          "},
      {"*.", "????????   ", "*          "},
      {"a*.t?t", "A???????T?T", "A*      T?T"},
      {"readme.txt", "README  TXT", "README  TXT"},
      {"toolongname.text", "TOOLONGNTEX", "TOOLONGNTEX"},
      {"ab*cd.x*", "AB??????X??", "AB*CD   X* "},
      {".", ".          ", ".          "},
      {"..", "..         ", "..         "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Str(Dos11Pattern(c.text)), c.pattern) << c.text;
    EXPECT_EQ(Str(Dos11Name(c.text)), c.name) << c.text;
  }
}

TEST(DosWildcard, MatchingOnElevenCharacters) {
  const struct {
    const char* pattern;
    const char* shortName;
    bool match;
  } cases[] = {
      {"*.*", "README.TXT", true},
      {"*.*", "README", true},
      {"*", "README", true},
      {"*", "README.TXT", false},
      {"FILE?.TXT", "FILE.TXT", true},
      {"FILE?.TXT", "FILES.TXT", true},
      {"*.TXT", "PROGRA~1", false},
      {"PROGRA~1", "PROGRA~1", true},
      {"*.*", "..", true},
      {"readme.txt", "README.TXT", true},
      {"?", "AB", false},
  };
  // '?' also matches padding, so FILE?.TXT finds FILE.TXT, but a padding space in the pattern
  // needs a space: "*" leaves the extension blank and misses README.TXT.
  for (const auto& c : cases) {
    EXPECT_EQ(Matches11(Dos11Pattern(c.pattern), Dos11Name(c.shortName)), c.match)
        << c.pattern << " vs " << c.shortName;
  }
}

TEST(DosWildcard, AttributeMaskRules) {
  const struct {
    uint8_t attr, mask;
    bool match;
  } cases[] = {
      {0x20, 0x00, true},  {0x00, 0x00, true},  {0x01, 0x00, true},  // read-only and archive
      {0x21, 0x00, true},  {0x10, 0x00, false}, {0x10, 0x10, true},  // always come
      {0x02, 0x10, false}, {0x12, 0x10, false}, {0x12, 0x12, true},
      {0x04, 0x06, true},  {0x37, 0x3F, true},  {0x20, 0x08, false},  // 0x08: the label only
      {0x10, 0x18, true},
  };
  // Hidden (0x02) and directory (0x10) entries need their own bits in the mask: 0x12 is refused
  // under 0x10 because 0x02 is left over.
  for (const auto& c : cases) {
    EXPECT_EQ(DosAttrMatches(c.attr, c.mask), c.match)
        << std::hex << int(c.attr) << " mask " << int(c.mask);
  }
}

}  // namespace
}  // namespace machine::hostfs
