// The Win32 and DOS searches, host names Windows forbids, and folders that change.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "file_system_fixture.h"
#include "machine/hostfs/dos_search.h"
#include "platform/win32_records.h"
#include "tests/support/descriptor_limit.h"

namespace machine::hostfs {
namespace {

using test::FileSystemTest;
using Names = std::vector<std::string>;

// Each line List gives is the long name, a bar and the alias, with nothing after the bar where the
// name is already a legal 8.3 one. A failed search gives a single "error N" line instead. Aliases
// need not follow the listing's order: Program Data comes before Program Files but holds PROGRA~2.
TEST_F(FileSystemTest, Win32SearchOrderDotsAndShortNames) {
  FileSystem fs(Config());
  EXPECT_EQ(List(fs, "C:\\Program Files\\*"),
            (Names{".|", "..|", "Common Files|COMMON~1", "readme.txt|"}));
  // No "." or ".." at a drive's root; by name without regard to case.
  EXPECT_EQ(List(fs, "C:\\*"),
            (Names{".hidden|HIDDEN~1", "a+b.txt|A_B~1.TXT", "Program Data|PROGRA~2",
                   "Program Files|PROGRA~1", "ro.txt|", "rodir|", "share|"}));
  EXPECT_EQ(List(fs, "D:\\*.*"), Names{"error 2"});  // an empty root has no entry at all
  EXPECT_EQ(List(fs, "C:\\*.txt"), (Names{"a+b.txt|A_B~1.TXT", "ro.txt|"}));
  // A pattern ending in a period selects names without an extension: a+b.txt and ro.txt drop out,
  // while .hidden stays, as its only period leads the name.
  EXPECT_EQ(List(fs, "C:\\*."), (Names{".hidden|HIDDEN~1", "Program Data|PROGRA~2",
                                       "Program Files|PROGRA~1", "rodir|", "share|"}));
  EXPECT_EQ(List(fs, "C:\\*~2"), (Names{"Program Data|PROGRA~2"}));        // by the alias
  EXPECT_EQ(List(fs, "c:\\progra~1"), (Names{"Program Files|PROGRA~1"}));  // no wildcard
  // The folder part may use aliases and "..", and the pattern ignores case, so *.TXT finds "long
  // name.txt".
  EXPECT_EQ(List(fs, "C:\\PROGRA~1\\..\\share\\*.TXT"), (Names{"long name.txt|LONGNA~1.TXT"}));
  // The root of a share lists no "." or ".." either.
  EXPECT_EQ(List(fs, "\\\\srv\\share\\*"), (Names{"long name.txt|LONGNA~1.TXT"}));
  ASSERT_TRUE(fs.SetCurrentDirectory("C:\\Program Files"));
  EXPECT_EQ(List(fs, "*.txt"), (Names{"readme.txt|"}));
  // A drive letter without a backslash searches that drive's current folder, set just above.
  EXPECT_EQ(List(fs, "C:co*"), (Names{"Common Files|COMMON~1"}));
}

// Every pattern of the table that Wine's conformance suite runs on Windows (kernel32's file
// tests, test_FindFirstFile_wildcards), with the entries Windows lists for it. Windows also
// matches short names; the machine's aliases for these names are made as Windows makes them
// (leading periods skipped, no extension for ".a"), so the lists are Windows' lists but for the
// two rows marked below.
TEST_F(FileSystemTest, Win32PatternsListWhatWindowsLists) {
  tree_.Folder("w");
  for (const char* name : {"..a", "..a.a", ".a", ".a..a", ".a.a", ".aaa", "a", "a..a", "a.a",
                           "a.a.a", "aa", "aaa", "aaaa", " .a"}) {
    tree_.File(std::string("w/") + name);
  }
  FileSystem fs(Config());
  const char* const all = " .a|.|..|..a|..a.a|.a|.a..a|.a.a|.aaa|a|a..a|a.a|a.a.a|aa|aaa|aaaa";
  const char* const noExtension = ".|..|..a|.a|.aaa|a|aa|aaa|aaaa";
  const struct {
    const char* pattern;
    const char* listed;  // the names, sorted, joined by '|'
  } cases[] = {
      {"*.*.*", all},
      {"*.*.", all},
      {".*.*", ".|..|..a|..a.a|.a|.a..a|.a.a|.aaa"},
      {"*.*", all},
      {".*", ".|..|..a|..a.a|.a|.a..a|.a.a|.aaa"},
      {". *", ""},
      {"*.", noExtension},
      {"*", all},
      {"*..*", ".|..|..a|..a.a|.a..a|a..a"},
      {"*..", noExtension},
      {".*.", ".|..|.a|.aaa"},
      {"..*", ".|..|..a|..a.a"},
      {"**", all},
      {"**.", all},
      {"*. ", all},  // a trailing blank: every entry
      {"* .", noExtension},
      {"* . ", all},
      {"* . *", ""},
      {"*.. ", all},
      {"*. .", noExtension},
      {"* ..", noExtension},
      {" *..", ""},
      {"..* ", ".|..|..a|..a.a"},
      {"* .*.", " .a"},
      {"a*.", "..a|.a|.aaa|a|aa|aaa|aaaa"},
      {"*a ", " .a|..a|..a.a|.a|.a..a|.a.a|.aaa|a|a..a|a.a|a.a.a|aa|aaa|aaaa"},
      {"*aa*", ".aaa|a.a.a|aa|aaa|aaaa"},
      {"aa*.", ".aaa|aa|aaa|aaaa"},
      {"aa.*", "aa"},
      {"a a*.*", ""},
      {"a\"*\"a", "a..a|a.a.a"},
      {"aa\"*", "aa"},
      {"aa? ", "aa|aaa"},
      {"aa*.*", ".aaa|a.a.a|aa|aaa|aaaa"},
      {"a ?.*", ""},
      {"? a.*", ""},
      {"a* a", ""},
      {" *a", " .a"},
      {"* *", " .a"},
      {"a* .", "..a|.a|.aaa|a|aa|aaa|aaaa"},
      {" ?a", ""},
      {"* .a", " .a"},
      {"< .a", " .a"},
      {"*.a", " .a|..a|..a.a|.a|.a..a|.a.a|a..a|a.a|a.a.a"},
      {"<.a", " .a|..a|..a.a|.a|.a..a|.a.a|a..a|a.a|a.a.a"},
      {"<.<.<", "..a|..a.a|.a..a|.a.a|a..a|a.a.a"},
      {"<.<.", " .a|.|..|..a|..a.a|.a|.a..a|.a.a|.aaa|a..a|a.a|a.a.a"},
      {"< .<.", " .a"},
      {".<.<", "..a|..a.a|.a..a|.a.a"},
      {"<.<", " .a|.|..|..a|..a.a|.a|.a..a|.a.a|.aaa|a..a|a.a|a.a.a"},
      {".<", ".|..|.a|.aaa"},
      {"<.", noExtension},
      {"<", noExtension},
      {"<..<", "..a|.a..a|a..a"},
      {"..<", "..a"},
      {"..< ", "..a"},
      {"<<", all},
      {"<. ", noExtension},
      {" <..", ""},
      {"?", ".|..|a"},
      {"?.", ".|..|a"},
      {"?. ", ".|..|a"},
      {"? .*", ""},
      {"??.", ".|..|a|aa"},
      {"??. ", ".|..|a|aa"},
      // Windows lists ".|..|a|aa|aaa": its aliases of ".a" and "..a" are longer than the
      // machine's A~1 and A~2, which three '?' match.
      {"???.", ".|..|..a|.a|a|aa|aaa"},
      {"?.??.", " .a|.|..|.a|a|a.a"},
      {". ?", ""},
      {">", ".|..|a"},
      {">>. ", ".|..|a|aa"},
      {">>>.", ".|..|..a|.a|a|aa|aaa"},  // likewise
      {">.>>.", " .a|.|..|.a|a.a"},
  };
  for (const auto& c : cases) {
    Names listed;
    for (const std::string& line : List(fs, std::string("C:\\w\\") + c.pattern)) {
      if (line.rfind("error ", 0) != 0) listed.push_back(line.substr(0, line.find('|')));
    }
    std::sort(listed.begin(), listed.end());
    std::string joined;
    for (const std::string& name : listed) joined += (joined.empty() ? "" : "|") + name;
    EXPECT_EQ(joined, c.listed) << "pattern '" << c.pattern << "'";
  }
}

// The errors Wine's conformance suite records for FindFirstFileA on Windows (kernel32's file
// tests, test_FindFirstFileA), and those of names Windows cannot hold.
TEST_F(FileSystemTest, Win32SearchErrors) {
  FileSystem fs(Config());
  const struct {
    const char* pattern;
    WinError error;
  } cases[] = {
      {"C:\\nosuch\\*.*", ERROR_PATH_NOT_FOUND},  // a missing folder
      {"C:\\nosuch\\bar.txt", ERROR_PATH_NOT_FOUND},
      {"nosuch\\bar.txt", ERROR_PATH_NOT_FOUND},
      {"C:\\nosuch\\", ERROR_PATH_NOT_FOUND},  // ... given with a trailing backslash
      {"C:\\nosuch", ERROR_FILE_NOT_FOUND},    // a missing file
      {"C:\\*.zzz", ERROR_FILE_NOT_FOUND},
      {"C:\\Program Data\\", ERROR_FILE_NOT_FOUND},  // a folder that exists, trailing backslash
      {"C:\\", ERROR_FILE_NOT_FOUND},                // a root
      {"C:\\a+b.txt\\*", ERROR_DIRECTORY},           // a file as the folder
      {"", ERROR_PATH_NOT_FOUND},                    // empty: as GetLongPathName's "" on NT
      {"Q:\\*", ERROR_PATH_NOT_FOUND},
      {"C:\\a|b", ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) EXPECT_EQ(fs.FindFirstFile(c.pattern).error(), c.error) << c.pattern;
}

// A folder known from a walk through it has its stats taken at the first search there; when that
// fails for want of a descriptor, the search fails as Windows' does, and nothing is kept.
TEST_F(FileSystemTest, AFolderThatCannotBeReadIsNotListedEmptyNorKept) {
  // Changed long ago: what the walk read stays good without a second read.
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const char* folder : {"", "Program Files"}) {
    ASSERT_EQ(utimensat(AT_FDCWD, tree_.Host(folder).c_str(), old, 0), 0);
  }
  FileSystem fs(Config());
  ASSERT_EQ(List(fs, "C:\\Program Files\\readme.txt"), Names{"readme.txt|"});
  const Names starved = [&] {
    const test_support::NoFreeDescriptors none;
    EXPECT_TRUE(none.Holds());
    return List(fs, "C:\\Program Files\\*");
  }();
  EXPECT_EQ(starved, Names{"error " + std::to_string(ERROR_TOO_MANY_OPEN_FILES)});
  EXPECT_EQ(List(fs, "C:\\Program Files\\*"),
            (Names{".|", "..|", "Common Files|COMMON~1", "readme.txt|"}));
}

TEST_F(FileSystemTest, FindDataCarriesSizeTimesAndNames) {
  tree_.File("big.bin");
  ASSERT_EQ(truncate(tree_.Host("big.bin").c_str(), (4ll << 30) + 7), 0);  // sparse
  FileSystem fs(Config());
  const struct {
    const char* pattern;
    uint32_t attributes, sizeHigh, sizeLow;
    const char* name;
    const char* alternate;
  } cases[] = {
      {"C:\\big.bin", platform::FILE_ATTRIBUTE_ARCHIVE, 1, 7, "big.bin", ""},
      {"C:\\a+b.txt", platform::FILE_ATTRIBUTE_ARCHIVE, 0, 2, "a+b.txt", "A_B~1.TXT"},
      {"C:\\PROGRA~1", platform::FILE_ATTRIBUTE_DIRECTORY, 0, 0, "Program Files", "PROGRA~1"},
  };
  for (const auto& c : cases) {
    Result<Win32Search> search = fs.FindFirstFile(c.pattern);
    ASSERT_TRUE(search) << c.pattern;
    FoundEntry entry;
    ASSERT_TRUE(search->Next(entry));
    platform::WIN32_FIND_DATA data;
    std::memset(&data, 0xCC, sizeof data);
    FillFindData(entry, text::CodePage::Utf8(), data);
    EXPECT_EQ(data.dwFileAttributes, c.attributes) << c.pattern;
    EXPECT_EQ(data.nFileSizeHigh, c.sizeHigh) << c.pattern;
    EXPECT_EQ(data.nFileSizeLow, c.sizeLow) << c.pattern;
    EXPECT_STREQ(data.cFileName, c.name);
    EXPECT_STREQ(data.cAlternateFileName, c.alternate);
    const auto write = [](const platform::FILETIME& t) {
      return uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime;
    };
    EXPECT_GT(write(data.ftLastWriteTime), 0x01D0000000000000u);  // after 2014
    EXPECT_FALSE(search->Next(entry));
  }
}

TEST_F(FileSystemTest, HostNamesWindowsForbidsAreListedAndReachableByShortName) {
  // Each name breaks a Windows rule in its own way: a reserved character, a control byte, bytes
  // that are no UTF-8, or a period or space at the end, which path parsing would trim off.
  const std::vector<std::string> odd = {"weird:name",  "star*", "back\\slash", "ask?",
                                        "quote\"",     "a<b>c", "pipe|",       "ctl\x01",
                                        "bad\xFF\xFE", "dots.", "space "};
  tree_.Folder("odd");
  for (const std::string& name : odd) tree_.File("odd/" + name, name);
  FileSystem fs(Config());
  Result<Win32Search> search = fs.FindFirstFile("C:\\odd\\*");
  ASSERT_TRUE(search);
  FoundEntry entry;
  size_t seen = 0;
  while (search->Next(entry)) {
    // The two dot entries have no alias and stand for no file made above, so they stay out of the
    // count.
    if (entry.name == "." || entry.name == "..") continue;
    ++seen;
    // Checked before use, because an empty alias would make the path below name the folder itself.
    ASSERT_FALSE(entry.alternateName.empty()) << entry.name;
    Result<ResolvedPath> r = fs.Resolve("C:\\odd\\" + std::string(entry.alternateName));
    ASSERT_TRUE(r) << entry.alternateName;
    // Comparing host paths shows that the alias leads to its own file and not merely to some file
    // in the folder.
    EXPECT_EQ(r->hostPath, tree_.Host("odd/" + std::string(entry.name)));
  }
  EXPECT_EQ(seen, odd.size());
  // Bytes that are no UTF-8 pass through and are typed back as they are.
  EXPECT_EQ(fs.Resolve("C:\\odd\\bad\xFF\xFE")->hostPath, tree_.Host("odd/bad\xFF\xFE"));
}

// The entries of a DOS search, as "NAME attr".
Names DosList(FileSystem& fs, const char* pattern, uint8_t mask, uint16_t* last = nullptr) {
  Names out;
  platform::DosSearchRec rec{};
  // The record carries the search from call to call: DosFindFirst fills it with the first match
  // and each DosFindNext replaces that with the next one. The loop runs until a call returns a
  // code other than 0, which the caller can read through last.
  uint16_t error = fs.DosFindFirst(pattern, mask, rec);
  while (error == 0) {
    // The longest line, a 12-character 8.3 name, a space, two hex digits and the zero, takes 16
    // bytes.
    char line[32];
    std::snprintf(line, sizeof line, "%s %02X", rec.Name, rec.Attr);
    out.push_back(line);
    error = fs.DosFindNext(rec);
  }
  if (last) *last = error;
  return out;
}

TEST_F(FileSystemTest, DosSearchShortNamesAndAttributeMask) {
  FileSystem fs(Config());
  uint16_t last = 0;
  // The mask 0x3F lets through every kind of entry. In the results 0x10 marks a folder, 0x20
  // archive, 0x02 hidden and 0x01 read-only, and the bits add up: a hidden file with its archive
  // bit shows as 22.
  EXPECT_EQ(DosList(fs, "C:\\PROGRA~1\\*.*", 0x3F, &last),
            (Names{". 10", ".. 10", "COMMON~1 10", "README.TXT 20"}));
  EXPECT_EQ(last, ERROR_NO_MORE_FILES);
  // Without bits in the mask: files that are neither hidden nor system, read-only included.
  EXPECT_EQ(DosList(fs, "C:\\*.*", 0), (Names{"A_B~1.TXT 20", "RO.TXT 21"}));
  // Bits in the mask add to the plain files and do not filter them: 0x02 brings in .hidden, and
  // the other two remain. The order follows the long names, so HIDDEN~1 comes first.
  EXPECT_EQ(DosList(fs, "C:\\*.*", 0x02), (Names{"HIDDEN~1 22", "A_B~1.TXT 20", "RO.TXT 21"}));
  // "*" is names without an extension; 0x10 adds folders, not hidden ones.
  EXPECT_EQ(DosList(fs, "C:\\*", 0x10),
            (Names{"PROGRA~2 10", "PROGRA~1 10", "RODIR 11", "SHARE 10"}));
  EXPECT_EQ(DosList(fs, "C:\\*.*", 0x08), Names{});  // the volume label alone: none
  EXPECT_EQ(DosList(fs, "\\progra~1\\readme.txt", 0), (Names{"README.TXT 20"}));
  ASSERT_TRUE(fs.SetCurrentDirectory("C:\\Program Files"));
  // A question mark also matches a missing character at the end of a part, so eight of them accept
  // the six letters of README.
  EXPECT_EQ(DosList(fs, "????????.???", 0), (Names{"README.TXT 20"}));

  platform::DosSearchRec rec{};
  EXPECT_EQ(fs.DosFindFirst("C:\\NOSUCH\\*.*", 0x3F, rec), ERROR_PATH_NOT_FOUND);
  // No match is ERROR_NO_MORE_FILES here, where FindFirstFile reports ERROR_FILE_NOT_FOUND; only a
  // missing folder gives both searches the same code.
  EXPECT_EQ(fs.DosFindFirst("C:\\*.ZZZ", 0x3F, rec), ERROR_NO_MORE_FILES);
  // A zeroed record that no DosFindFirst has filled must end the search at once and not walk some
  // folder.
  platform::DosSearchRec garbage{};
  EXPECT_EQ(fs.DosFindNext(garbage), ERROR_NO_MORE_FILES);
}

TEST_F(FileSystemTest, DosSearchStateLivesInTheRecordAlone) {
  FileSystem fs(Config());
  platform::DosSearchRec rec{};
  ASSERT_EQ(fs.DosFindFirst("C:\\PROGRA~1\\*.*", 0x3F, rec), 0);
  // Taken after the first match, ".", has been delivered, so both the original and the copy go on
  // from "..".
  const platform::DosSearchRec saved = rec;
  // Abandoned and fresh searches hold nothing: a copy continues exactly as the original.
  for (int i = 0; i < 1000; ++i) {
    platform::DosSearchRec other{};
    ASSERT_EQ(fs.DosFindFirst("C:\\*.*", 0x3F, other), 0);
  }
  // The record is passed by value, so draining it leaves the caller's own record where it was.
  const auto drain = [&](platform::DosSearchRec r) {
    Names out;
    while (fs.DosFindNext(r) == 0) out.push_back(r.Name);
    return out;
  };
  const Names original = drain(rec), copy = drain(saved);
  EXPECT_EQ(original, (Names{"..", "COMMON~1", "README.TXT"}));
  EXPECT_EQ(copy, original);

  // The state must survive the trip through the record's bytes unchanged. The values are picked to
  // show losses: the four bytes of folderId all differ, so a swapped or dropped one is noticed,
  // and 70000 does not fit in 16 bits.
  DosSearchState state;
  state.folderId = 0x01020304;
  state.position = 70000;
  state.attrMask = 0x16;
  state.subFolder = true;
  state.pattern = Dos11Pattern("A?C*.T*");
  uint8_t bytes[kDosSearchStateSize];
  EncodeDosSearchState(state, bytes);
  const std::optional<DosSearchState> back = DecodeDosSearchState(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->folderId, state.folderId);
  EXPECT_EQ(back->position, state.position);
  EXPECT_EQ(back->attrMask, state.attrMask);
  EXPECT_EQ(back->subFolder, state.subFolder);
  EXPECT_EQ(back->pattern, state.pattern);
}

TEST_F(FileSystemTest, FolderChangesAreSeenAtTheNextCall) {
  tree_.Folder("live");
  FileSystem fs(Config());
  // Each change follows a listing at once, inside the host's timestamp granularity.
  Names expected;
  for (int i = 0; i < 30; ++i) {
    const std::string name = "File number " + std::to_string(i);
    tree_.File("live/" + name);
    expected.push_back(name);
    // Both lists are sorted bytewise before they are compared, so the test does not depend on the
    // listing's order; here "File number 10" comes before "File number 2".
    std::sort(expected.begin(), expected.end());
    Names listed;
    for (const std::string& line : List(fs, "C:\\live\\*")) {
      // Drops "." and ".." and cuts the alias off at the bar, leaving the long name.
      if (line[0] != '.') listed.push_back(line.substr(0, line.find('|')));
    }
    std::sort(listed.begin(), listed.end());
    ASSERT_EQ(listed, expected) << "after adding " << name;
    // Lookup must see the new file as well, not the listing alone.
    ASSERT_TRUE(fs.Resolve("C:\\live\\" + name)) << name;
  }
  // A rename leaves the number of entries as it was, so a count alone could not reveal it. The old
  // name must vanish and the new one be found, in any case.
  ASSERT_EQ(rename(tree_.Host("live/File number 3").c_str(), tree_.Host("live/Renamed").c_str()),
            0);
  EXPECT_EQ(fs.Resolve("C:\\live\\File number 3").error(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(fs.Resolve("C:\\live\\renamed"));
  ASSERT_EQ(unlink(tree_.Host("live/Renamed").c_str()), 0);
  EXPECT_EQ(fs.Resolve("C:\\live\\renamed").error(), ERROR_FILE_NOT_FOUND);
  // Same names, one replaced by a folder: seen as a folder.
  ASSERT_EQ(unlink(tree_.Host("live/File number 4").c_str()), 0);
  tree_.Folder("live/File number 4");
  EXPECT_TRUE(fs.Resolve("C:\\live\\File number 4")->isDirectory);
}

// A change within the host's timestamp granularity leaves the folder's time as it was; made
// here by putting the time back.
TEST_F(FileSystemTest, ChangeThatKeepsTheFoldersTimeIsSeen) {
  tree_.Folder("same time");
  tree_.File("same time/first");
  FileSystem fs(Config());
  // This first listing matters: it gives the file system a view of the folder that can go stale.
  // The three entries are ".", ".." and first.
  ASSERT_EQ(List(fs, "C:\\same time\\*").size(), 3u);
  struct stat before;
  ASSERT_EQ(stat(tree_.Host("same time").c_str(), &before), 0);
  tree_.File("same time/second");
  // utimensat takes the access time first and the modification time second. It puts back these two
  // only; the host still moves the folder's change time.
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, tree_.Host("same time").c_str(), times, 0), 0);
  EXPECT_EQ(List(fs, "C:\\same time\\*"), (Names{".|", "..|", "first|", "second|"}));
  EXPECT_TRUE(fs.Resolve("C:\\same time\\second"));
}

// An alias read from a listing must lead to the entry it was listed for, even while files come and
// go and numbers are freed. A wrong match would make a program open or delete another file.
TEST_F(FileSystemTest, ChangingFolderNeverGivesAnAliasOfAnotherEntry) {
  tree_.Folder("churn");
  FileSystem fs(Config());
  const auto inodeOf = [](const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  for (int round = 0; round < 20; ++round) {
    // All the names share the basis SHARED, so they compete for the same few numbers.
    tree_.File("churn/Shared basis " + std::to_string(round));
    // Every third round removes the file made two rounds before: round 2 deletes number 0, round 5
    // number 3. The numbers these older files held become free while newer files are still there.
    if (round % 3 == 2) {
      unlink(tree_.Host("churn/Shared basis " + std::to_string(round - 2)).c_str());
    }
    Result<Win32Search> search = fs.FindFirstFile("C:\\churn\\*");
    ASSERT_TRUE(search);
    FoundEntry entry;
    while (search->Next(entry)) {
      // Only "." and ".." come without an alias, since the spaces in the other names force one.
      if (entry.alternateName.empty()) continue;
      Result<ResolvedPath> r = fs.Resolve("C:\\churn\\" + std::string(entry.alternateName));
      ASSERT_TRUE(r) << entry.alternateName;
      // Inodes are compared and not paths, so the check is about which file is reached and not how
      // its path is spelled.
      EXPECT_EQ(inodeOf(r->hostPath), inodeOf(tree_.Host("churn/" + std::string(entry.name))))
          << entry.alternateName << " names " << r->hostPath << ", listed for " << entry.name;
    }
  }
}

// Sizes and attributes change without the folder changing: every listing reports them as they
// are now, whether an earlier call took the folder's names alone or its entries' stats too.
TEST_F(FileSystemTest, ListingsReportEntriesAsTheyAreNow) {
  tree_.File("grow.txt", "1");
  FileSystem fs(Config());
  ASSERT_TRUE(fs.Resolve("C:\\grow.txt"));  // the names alone
  const struct {
    const char* content;
    mode_t mode;
    uint32_t attributes;
  } steps[] = {
      {"12345", 0644, platform::FILE_ATTRIBUTE_ARCHIVE},
      {"123456789", 0444, platform::FILE_ATTRIBUTE_ARCHIVE | platform::FILE_ATTRIBUTE_READONLY},
      {"12", 0644, platform::FILE_ATTRIBUTE_ARCHIVE},
  };
  for (const auto& step : steps) {
    // The step before may have left the file read-only, which would keep an ordinary user from
    // writing the new content.
    chmod(tree_.Host("grow.txt").c_str(), 0644);
    tree_.File("grow.txt", step.content);
    chmod(tree_.Host("grow.txt").c_str(), step.mode);
    const uint32_t size = static_cast<uint32_t>(std::strlen(step.content));
    Result<Win32Search> search = fs.FindFirstFile("C:\\*.txt");
    ASSERT_TRUE(search);
    FoundEntry entry;
    // Stops with entry at grow.txt, passing a+b.txt on the way. If the listing ends without it,
    // entry holds something else and the check below fails.
    while (search->Next(entry) && entry.name != "grow.txt") {
    }
    ASSERT_EQ(entry.name, "grow.txt");
    EXPECT_EQ(entry.info.size, size) << step.content;
    EXPECT_EQ(entry.info.attributes, step.attributes) << step.content;
    // The DOS search must report the same fresh size and attributes. The size goes from 5 to 9 and
    // back to 2, so a value left from an earlier step cannot pass.
    platform::DosSearchRec rec{};
    ASSERT_EQ(fs.DosFindFirst("C:\\GROW.TXT", 0x3F, rec), 0);
    EXPECT_EQ(uint32_t{rec.Size}, size) << step.content;
    EXPECT_EQ(rec.Attr, step.attributes) << step.content;
  }
}

// A link is what it leads to, whether it is met on the way before the folder was ever listed or
// after; one the host cannot follow to an end (a loop) is not there, and a dangling one is.
TEST_F(FileSystemTest, LinksAreWhatTheyLeadTo) {
  // Link targets are relative to the folder that holds the link, so this one leads to Program
  // Files beside it.
  ASSERT_EQ(symlink("Program Files", tree_.Host("to folder").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", tree_.Host("dangling").c_str()), 0);
  ASSERT_EQ(symlink("loop", tree_.Host("loop").c_str()), 0);
  // The looping link is missing, the dangling one is listed like a file, and the link to a folder
  // gets an alias of its own.
  const Names listing = {
      ".hidden|HIDDEN~1",       "a+b.txt|A_B~1.TXT", "dangling|", "Program Data|PROGRA~2",
      "Program Files|PROGRA~1", "ro.txt|",           "rodir|",    "share|",
      "to folder|TOFOLD~1"};
  // Each pass starts with a new FileSystem, so the second one really meets the links by lookup
  // before any listing.
  for (const bool listedFirst : {true, false}) {
    FileSystem fs(Config());
    if (listedFirst) {
      EXPECT_EQ(List(fs, "C:\\*"), listing);
    }
    Result<ResolvedPath> through = fs.Resolve("C:\\to folder\\readme.txt");
    ASSERT_TRUE(through) << listedFirst;
    // The host path keeps the link's name and does not replace it with the target's.
    EXPECT_EQ(through->hostPath, tree_.Host("to folder/readme.txt"));
    EXPECT_TRUE(fs.Resolve("C:\\to folder")->isDirectory) << listedFirst;
    Result<ResolvedPath> dangling = fs.Resolve("C:\\dangling");
    ASSERT_TRUE(dangling) << listedFirst;
    EXPECT_TRUE(dangling->exists && !dangling->isDirectory) << listedFirst;
    EXPECT_EQ(fs.Resolve("C:\\loop").error(), ERROR_FILE_NOT_FOUND) << listedFirst;
    if (!listedFirst) {
      EXPECT_EQ(List(fs, "C:\\*"), listing);
    }
  }
}

TEST_F(FileSystemTest, SearchOutlivesChangesToItsFolder) {
  tree_.Folder("gone");
  for (int i = 0; i < 5; ++i) tree_.File("gone/f" + std::to_string(i));
  FileSystem fs(Config());
  // Both searches begin before the folder is removed, and they end differently: the Win32 one
  // still delivers all it listed, while the DOS one, whose record holds a position and no names,
  // finds the folder gone at its next call.
  Result<Win32Search> search = fs.FindFirstFile("C:\\gone\\*");
  ASSERT_TRUE(search);
  platform::DosSearchRec rec{};
  ASSERT_EQ(fs.DosFindFirst("C:\\GONE\\*.*", 0x3F, rec), 0);
  std::filesystem::remove_all(tree_.Host("gone"));
  FoundEntry entry;
  size_t count = 0;
  while (search->Next(entry)) ++count;  // the listing as it was when the search began
  // Five files plus "." and "..".
  EXPECT_EQ(count, 7u);
  EXPECT_EQ(fs.DosFindNext(rec), ERROR_NO_MORE_FILES);
}

}  // namespace
}  // namespace machine::hostfs
