#include "machine/hostfs/short_name.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "machine/hostfs/case_fold.h"
#include "machine/hostfs/folder_index.h"
#include "tests/support/code_pages.h"

namespace machine::hostfs {
namespace {

// A legal name has a base of one to eight characters and at most one period, followed by an
// extension of one to three. Letters outside ASCII are refused, as are spaces and characters such
// as "+" that long names allow.
TEST(ShortName, Legal83IgnoresCaseButNotSpacesOrOddCharacters) {
  const struct {
    const char* name;
    bool legal;
  } cases[] = {
      {"README.TXT", true},   {"readme.txt", true},  {"A", true},
      {"12345678.123", true}, {"$~!#%&-_.@^", true}, {"{x}(y)'`", true},
      {"123456789", false},   {"A.1234", false},     {"A.B.C", false},
      {"A B", false},         {"A+B", false},        {"A,B", false},
      {"A;B", false},         {"A=B", false},        {"[A]", false},
      {".A", false},          {"A.", false},         {".", false},
      {"..", false},          {"", false},           {"\xC3\xA9t\xC3\xA9", false},
      {"a:b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsLegal83(c.name), c.legal) << c.name;
}

struct ShortNameResult {
  std::string shortName;
  bool generated;
};

// Every entry of a folder given in order of age (oldest first).
std::vector<ShortNameResult> Assign(const std::vector<std::string>& names,
                                    const text::CodePage& codePage = text::CodePage::Utf8()) {
  std::vector<ShortNameInput> inputs;
  for (size_t i = 0; i < names.size(); ++i) inputs.push_back({names[i], i + 1, i + 1});
  const ShortNames assigned = AssignShortNames(inputs, codePage);
  std::vector<ShortNameResult> results;
  for (size_t i = 0; i < assigned.size(); ++i) {
    results.push_back({std::string(assigned[i]), assigned.Generated(i)});
  }
  return results;
}

TEST(ShortName, AliasesFollowWindowsNtRules) {
  const struct {
    const char* name;
    const char* shortName;
    bool generated;
  } cases[] = {
      {"Program Files", "PROGRA~1", true},
      {"readme.txt", "README.TXT", false},
      {"a+b.txt", "A_B~1.TXT", true},
      {"My Document.html", "MYDOCU~1.HTM", true},
      {".bashrc", "BASHRC~1", true},
      {"archive.tar.gz", "ARCHIV~1.GZ", true},
      {"abcdefghi", "ABCDEF~1", true},
      {"a.abcd", "A~1.ABC", true},
      {"[x],y;z=w.t x t", "_X__Y_~1.TXT", true},
      {"\xC3\xA9t\xC3\xA9.txt", "_T_~1.TXT", true},  // one '_' per UTF-8 character
      {"bad\xFF\xFE", "BAD__~1", true},              // bytes that are no UTF-8
      {"bad\xC0\x80", "BAD__~1", true},              // an overlong form: two stray bytes
      {"a\xE6\x97z.txt", "A_Z~1.TXT", true},         // a character cut short: one
      {"a:b*c", "A_B_C~1", true},
      {"file.", "FILE~1", true},
      {"...", "_~1", true},
  };
  for (const auto& c : cases) {
    const auto result = Assign({c.name});
    EXPECT_EQ(result[0].shortName, c.shortName) << c.name;
    EXPECT_EQ(result[0].generated, c.generated) << c.name;
  }
}

// Short names in the OEM page: a letter the page holds keeps its upper case, a double-byte
// character takes two of the 8.3 name's bytes and is never cut, '_' stands for the rest. The
// pages' letters are those of Microsoft's OEM code page tables (850: É 0x90, Ü 0x9A, Ï 0xD8,
// Ö 0x99; 852: Ł 0x9D, Ó 0xE0, Ź 0x8D; 866: Ж 0x86, Ё 0xF0; 737: Α 0x80; 932: 日 0x93FA),
// shown here as host UTF-8.
TEST(ShortName, MadeInTheOemCodePage) {
  const struct {
    const char* page;
    const char* name;
    const char* shortName;
    bool generated;
  } cases[] = {
      {"1252", "caf\xC3\xA9.txt", "CAF\xC3\x89.TXT", false},  // as cafe.txt: its own form
      {"1252",
       "\xC3\xBCn\xC3\xAF"
       "c\xC3\xB6"
       "d\xC3\xA9 fa\xC3\xA7"
       "ade.txt",
       "\xC3\x9CN\xC3\x8F"
       "C\xC3\x96"
       "D~1.TXT",
       true},  // "ünïcödé façade.txt": ÜNÏCÖD~1
      {"1252", "\xCE\xB1\xCE\xB2\xCE\xB3.txt", "___~1.TXT", true},  // no Greek in 850
      {"1252", "emoji\xF0\x9F\x98\x80.txt", "EMOJI_~1.TXT", true},
      {"1252", "bad\xFFname", "BAD_NA~1", true},          // a stray byte
      {"1252", "\xC5\x93uvre.txt", "_UVRE~1.TXT", true},  // œ: in 1252, not in 850
      {"1250",
       "\xC5\x82\xC3\xB3"
       "d\xC5\xBA.txt",
       "\xC5\x81\xC3\x93"
       "D\xC5\xB9.TXT",
       false},
      {"1251", "\xD0\xB6\xD1\x91\xD0\xBB\xD1\x82\xD1\x8B\xD0\xB9 \xD1\x84.txt",
       "\xD0\x96\xD0\x81\xD0\x9B\xD0\xA2\xD0\xAB\xD0\x99~1.TXT", true},  // "жёлтый ф"
      {"1253", "\xCE\xB1\xCE\xB2\xCE\xB3.txt", "\xCE\x91\xCE\x92\xCE\x93.TXT", false},
      // "日本語のファイル.txt": three characters fill six bytes.
      {"932",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA1"
       "\xE3\x82\xA4\xE3\x83\xAB.txt",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E~1.TXT", true},
      // "a日本語のファイル.txt": the third character would take bytes six and seven: cut before.
      {"932", "a\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE.txt",
       "A\xE6\x97\xA5\xE6\x9C\xAC~1.TXT", true},
      {"utf-8", "caf\xC3\xA9.txt", "CAF_~1.TXT", true},  // today's rule: nothing outside ASCII
  };
  for (const auto& c : cases) {
    const auto result = Assign({c.name}, test_support::CodePageNamed(c.page));
    EXPECT_EQ(result[0].shortName, c.shortName) << c.page << ": " << c.name;
    EXPECT_EQ(result[0].generated, c.generated) << c.page << ": " << c.name;
  }
}

// Past the numbered forms a double-byte first character still makes legal 8.3 aliases whole:
// two bytes of it and four hex digits.
TEST(ShortName, HashedFormsKeepADoubleByteCharacterWhole) {
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) {
    names.push_back("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE " + std::to_string(i) +
                    ".txt");
  }
  const text::CodePage& page = test_support::CodePageNamed("932");
  const auto result = Assign(names, page);
  for (size_t i = 4; i < names.size(); ++i) {
    const std::string ansi = page.ToAnsi(result[i].shortName);
    ASSERT_EQ(ansi.size(), 12u) << result[i].shortName;
    EXPECT_EQ(ansi.substr(0, 2), "\x93\xFA") << result[i].shortName;  // 日, then XXXX~1.TXT
    EXPECT_EQ(ansi.substr(6), "~1.TXT") << result[i].shortName;
  }
  EXPECT_NE(result[4].shortName, result[5].shortName);
}

TEST(ShortName, SharedBasisIsNumberedByAgeThenHashed) {
  // All six reduce to PROGRA. The four oldest take ~1 to ~4; from the fifth on the alias is the
  // first two letters, four hex digits and a number of its own.
  const auto result = Assign({"Program Files", "Programs Old", "Program Data", "Programmer",
                              "Program Cache", "Program Extra"});
  EXPECT_EQ(result[0].shortName, "PROGRA~1");
  EXPECT_EQ(result[1].shortName, "PROGRA~2");
  EXPECT_EQ(result[2].shortName, "PROGRA~3");
  EXPECT_EQ(result[3].shortName, "PROGRA~4");
  for (const size_t i : {4, 5}) {
    const std::string& alias = result[i].shortName;
    ASSERT_EQ(alias.size(), 8u) << alias;
    EXPECT_EQ(alias.substr(0, 2), "PR");
    EXPECT_TRUE(isxdigit(alias[2]) && isxdigit(alias[3]) && isxdigit(alias[4]) &&
                isxdigit(alias[5]))
        << alias;
    EXPECT_EQ(alias.substr(6), "~1");
  }
  // Both end in ~1, so the hex digits alone must keep them apart.
  EXPECT_NE(result[4].shortName, result[5].shortName);
}

// One alias group (the same first two characters and extension) holds 4 numbered and 65,536 x 9
// hashed forms. Past them every entry still gets an alias: unique, 8.3, never another entry's
// name, and found again by its entry.
TEST(ShortName, AnAliasGroupPastItsHashedFormsGoesOnCounting) {
  constexpr size_t kCount = 4 + 65536 * 9 + 1000;
  std::vector<std::string> names(kCount);
  for (size_t i = 0; i < kCount; ++i) {
    names[i] = "file with a long name " + std::to_string(i) + ".txt";
  }
  names.push_back("F~000000.TXT");  // a real name in the counted form: skipped, not taken
  std::vector<ShortNameInput> inputs;
  for (size_t i = 0; i < names.size(); ++i) inputs.push_back({names[i], i + 1, i + 1});
  const ShortNames assigned = AssignShortNames(inputs);

  size_t counted = 0;
  for (size_t i = 0; i < kCount; ++i) {
    const std::string alias(assigned[i]);
    ASSERT_TRUE(IsLegal83(alias) && alias == AsciiUpperText(alias)) << alias;
    ASSERT_NE(alias.find('~'), std::string::npos) << alias;
    ASSERT_EQ(assigned.EntryOf(alias), i) << alias;  // so no two entries share one
    if (alias.compare(0, 2, "F~") == 0) ++counted;
  }
  EXPECT_GE(counted, 1000u);
  EXPECT_EQ(assigned[assigned.size() - 1], "F~000000.TXT");
  EXPECT_LT(assigned.EntryOf("F~000001.TXT"), kCount);
}

TEST(ShortName, NewerEntriesNeverChangeOlderAliases) {
  std::vector<std::string> names;
  std::vector<ShortNameResult> before;
  for (int i = 0; i < 40; ++i) {
    // Forty names with one basis run well past the four plain numbers, so hashed aliases are
    // tested for stability too.
    names.push_back("Shared basis " + std::to_string(i) + ".text");
    // Names are assigned from scratch each round, with no memory of the last one. The older
    // aliases stay the same only if a newer entry never takes part in choosing them.
    const auto after = Assign(names);
    for (size_t k = 0; k < before.size(); ++k) {
      EXPECT_EQ(after[k].shortName, before[k].shortName) << names[k];
    }
    before = after;
  }
}

TEST(ShortName, NamesThatAreTakenPushAliasesOnAndCaseTwinsGetOne) {
  // PROGRA~1 is a real name here, so no alias may be it. Of case twins the one listed first
  // (the one a lookup without regard to case finds) keeps the plain form.
  std::vector<HostEntry> entries(5);
  // The inode follows the position, so abc is older than ABC. In byte order ABC is listed first,
  // though, and so it keeps the plain form despite being younger.
  const char* names[] = {"Program Files", "progra~1", "abc", "ABC", "Abc"};
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].name = names[i];
    entries[i].stat.inode = i + 1;
  }
  const auto index = FolderIndex::FromEntries(entries);
  const auto shortOf = [&](const char* name) {
    const size_t at = *index->Find(name);
    // With three case twins present, Find must prefer the exact spelling over the first one that
    // matches without regard to case.
    EXPECT_EQ(index->entries()[at].name, name);
    return std::string(index->ShortName(at));
  };
  EXPECT_EQ(shortOf("progra~1"), "PROGRA~1");
  EXPECT_EQ(shortOf("Program Files"), "PROGRA~2");
  EXPECT_EQ(shortOf("ABC"), "ABC");
  EXPECT_EQ(shortOf("abc"), "ABC~1");  // older than Abc
  EXPECT_EQ(shortOf("Abc"), "ABC~2");
  EXPECT_EQ(index->entries()[*index->Find("abc~2")].name, "Abc");
}

// Random folders rich in collisions: short names are unique, legal, never another entry's
// name, and each resolves back to its own entry.
TEST(ShortName, RandomFoldersKeepAliasesUniqueAndResolvable) {
  // The fixed seed gives the same folders on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  // The pieces are chosen to collide: case variants, a ready-made "~1", spaces and periods that
  // are dropped, and a base that is already eight characters long.
  const std::vector<std::string> pieces = {"Prog",     "prog",     "ram", " ",  ".",
                                           "~1",       "a",        "A",   "+",  "txt",
                                           "\xC3\xA9", "12345678", "..",  "x.y"};
  for (int round = 0; round < 50; ++round) {
    std::set<std::string> unique;
    const size_t count = 1 + random() % 60;
    while (unique.size() < count) {
      std::string name;
      const size_t parts = 1 + random() % 4;
      for (size_t p = 0; p < parts; ++p) name += pieces[random() % pieces.size()];
      if (name != "." && name != "..") unique.insert(name);
    }
    std::vector<HostEntry> entries;
    uint64_t inode = 100;
    for (const std::string& name : unique) {
      HostEntry e;
      e.name = name;
      // The random part mixes the ages, so they do not follow the names' order, and two entries
      // may even get the same inode.
      e.stat.inode = inode + random() % 1000;
      ++inode;
      entries.push_back(e);
    }
    const auto index = FolderIndex::FromEntries(entries);
    std::set<std::string> shortNames, folded;
    for (const FolderEntry& e : index->entries()) folded.insert(std::string(e.folded));
    for (size_t i = 0; i < index->size(); ++i) {
      const FolderEntry& e = index->entries()[i];
      const std::string shortName(index->ShortName(i));
      EXPECT_TRUE(IsLegal83(shortName)) << shortName;
      EXPECT_TRUE(shortNames.insert(shortName).second) << "duplicate " << shortName;
      // Only generated aliases are checked, since a legal name's short name is its own folded form
      // and is bound to be in the set.
      if (e.hasAlias) {
        EXPECT_FALSE(folded.count(shortName)) << shortName << " is another entry's name";
      }
      EXPECT_EQ(index->Find(shortName), i) << shortName;
      EXPECT_EQ(index->Find(e.name), i) << e.name;
    }
  }
}

TEST(CaseFold, FoldsAsciiAndUtf8AndKeepsInvalidBytes) {
  EXPECT_EQ(FoldCase("Program Files"), "PROGRAM FILES");
  // The final \xC3 starts a two-byte character that is cut off, so it stays as it is.
  EXPECT_EQ(FoldCase("bad\xFF\xC3"), "BAD\xFF\xC3");
  // U+017F LONG S upper-cases to ASCII 'S' in Unicode; it must not meet a plain "S".
  EXPECT_EQ(FoldCase("\xC5\xBF"), "\xC5\xBF");
  // Without that locale, letters beyond ASCII are left unfolded and the last check cannot hold;
  // the ones above do not depend on it.
  if (FoldCase("\xC3\xA9") == "\xC3\xA9") GTEST_SKIP() << "no C.UTF-8 locale on this host";
  EXPECT_EQ(FoldCase("\xC3\xA9t\xC3\xA9"), "\xC3\x89T\xC3\x89");
}

}  // namespace
}  // namespace machine::hostfs
