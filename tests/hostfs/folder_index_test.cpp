// One entry's short name, or the entry of an alias, taken before the folder's details: the same
// as the whole folder's assignment gives, for folders rich in shared bases, extensions, twins.
#include "machine/hostfs/folder_index.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <iterator>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "temp_tree.h"

namespace machine::hostfs {
namespace {

TEST(FolderIndex, AnEntrysAliasAloneIsTheOneTheWholeFolderGives) {
  test::TempTree tree;
  std::mt19937 random(77);
  const std::vector<std::string> bases = {
      "Program Files", "program", "PROGRA~1", "Progr~1", "abc",
      "Abc",           "ABC",     "x.y",      ".hidden", "caf\xC3\xA9 au lait",
      "bad \xFF name"};
  const std::vector<std::string> extensions = {"",      ".txt", ".TXT", ".text",
                                               ".tx t", ".",    ".t~t", ".\xC3\xA9x"};
  std::set<std::string> made;
  for (int n = 0; n < 90; ++n) {
    std::string name = bases[random() % bases.size()];
    if (random() % 2) name += " " + std::to_string(random() % 12);
    name += extensions[random() % extensions.size()];
    if (!made.insert(name).second) continue;
    if (random() % 7 == 0) {
      tree.Folder(name);
    } else {
      tree.File(name);
    }
    if (n % 30 == 29) tree.WaitUntilYoungerThan(name);
  }
  ASSERT_EQ(symlink("Program Files 1.txt", tree.Host("link to a file").c_str()), 0);

  Result<std::shared_ptr<const FolderIndex>> whole = FolderIndex::Read(tree.root());
  ASSERT_TRUE(whole);
  (*whole)->TakeDetails();
  for (size_t i = 0; i < (*whole)->size(); ++i) {
    Result<std::shared_ptr<const FolderIndex>> alone = FolderIndex::Read(tree.root());
    ASSERT_TRUE(alone);
    EXPECT_EQ((*alone)->ShortName(i), (*whole)->ShortName(i)) << (*whole)->entries()[i].name;
    // Its neighbours' aliases, taken with it, are the whole folder's too.
    if (i + 1 < (*whole)->size()) {
      EXPECT_EQ((*alone)->ShortName(i + 1), (*whole)->ShortName(i + 1));
    }
    // And the alias, looked up first thing, finds the entry.
    if ((*whole)->entries()[i].hasAlias) {
      Result<std::shared_ptr<const FolderIndex>> fresh = FolderIndex::Read(tree.root());
      ASSERT_TRUE(fresh);
      EXPECT_EQ((*fresh)->Find((*whole)->ShortName(i)), i) << (*whole)->ShortName(i);
    }
  }
  Result<std::shared_ptr<const FolderIndex>> fresh = FolderIndex::Read(tree.root());
  ASSERT_TRUE(fresh);
  for (const char* none : {"NOSUCH~1", "PROGRA~9.TXT", "ABC~1.TE", "A~1.B.C"}) {
    EXPECT_EQ((*fresh)->Find(none), std::nullopt) << none;
  }
}

// Every name is found as it is; another case of it finds the first listed of its twins.
TEST(FolderIndex, LookupsFindEachNameAndTheFirstListedTwin) {
  std::vector<HostEntry> entries;
  for (int n = 0; n < 300; ++n) {
    const std::string name = "entry " + std::to_string(n * 7919 % 1000) + ".txt";
    entries.push_back({name, {}});
    if (n % 3 == 0) entries.push_back({"ENTRY" + name.substr(5), {}});
  }
  entries.push_back({"caf\xC3\xA9", {}});
  entries.push_back({"CAF\xC3\x89", {}});
  const auto index = FolderIndex::FromEntries(entries);
  for (const HostEntry& e : entries) {
    const std::optional<size_t> found = index->Find(e.name);
    ASSERT_TRUE(found) << e.name;
    EXPECT_EQ(index->entries()[*found].name, e.name);
  }
  for (const auto& [asked, first] :
       {std::pair<std::string, std::string>{"Entry 0.TXT", "ENTRY 0.txt"},
        {"eNtRy 919.txt", "entry 919.txt"},
        {"Caf\xC3\xA9", "CAF\xC3\x89"}}) {
    const std::optional<size_t> found = index->Find(asked);
    ASSERT_TRUE(found) << asked;
    EXPECT_EQ(index->entries()[*found].name, first) << asked;
  }
  EXPECT_EQ(index->Find("entry 1000.txt"), std::nullopt);
}

// The stats come back as given: times kept in one number each at their range's ends, and
// times beyond it (kept aside), sizes past 4 GiB, and the birth time's presence.
TEST(FolderIndex, StatsComeBackAsGiven) {
  constexpr time_t kLimit = time_t{1} << 33;
  const timespec times[] = {{0, 0},           {-1, 999999999},        {1700000000, 123456789},
                            {kLimit - 1, 1},  {-kLimit, 0},           {kLimit, 5},
                            {-kLimit - 1, 7}, {INT64_MAX, 999999999}, {INT64_MIN, 0}};
  std::vector<HostEntry> entries;
  for (size_t i = 0; i < std::size(times); ++i) {
    HostEntry e;
    e.name = "entry " + std::to_string(i);
    e.stat.mode = (i % 2 ? S_IFDIR | 0755 : S_IFREG | 0444);
    e.stat.size = (uint64_t{1} << 40) + i;
    e.stat.inode = i + 1;
    e.stat.birthTime = times[i];
    e.stat.accessTime = times[(i + 1) % std::size(times)];
    e.stat.writeTime = times[(i + 2) % std::size(times)];
    e.stat.hasBirthTime = i % 3 != 0;
    entries.push_back(e);
  }
  const auto index = FolderIndex::FromEntries(entries);
  for (size_t i = 0; i < index->size(); ++i) {
    const HostEntry& given = entries[std::stoul(index->entries()[i].name.substr(6).data())];
    const HostStat st = index->Stat(i);
    EXPECT_EQ(st.mode, given.stat.mode) << given.name;
    EXPECT_EQ(st.size, given.stat.size) << given.name;
    EXPECT_EQ(st.hasBirthTime, given.stat.hasBirthTime) << given.name;
    const std::pair<const timespec*, const timespec*> pairs[] = {
        {&st.birthTime, &given.stat.birthTime},
        {&st.accessTime, &given.stat.accessTime},
        {&st.writeTime, &given.stat.writeTime}};
    for (const auto& [got, want] : pairs) {
      EXPECT_EQ(got->tv_sec, want->tv_sec) << given.name;
      EXPECT_EQ(got->tv_nsec, want->tv_nsec) << given.name;
    }
  }
}

}  // namespace
}  // namespace machine::hostfs
