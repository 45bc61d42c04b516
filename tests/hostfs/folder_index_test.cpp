// One entry's short name, or the entry of an alias, taken before the folder's details: the same
// as the whole folder's assignment gives, for folders rich in shared bases, extensions, twins.
#include "machine/hostfs/folder_index.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
}  // namespace machine::hostfs
