// Listings that reuse a watched folder's stats: every change between two listings, or during
// one, shows in the next; the watch outlives one of two paths to its folder.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "file_system_fixture.h"
#include "machine/hostfs/folder_watch.h"

namespace machine::hostfs {
namespace {

using test::FileSystemTest;
using test::TempTree;
using Lines = std::vector<std::string>;

std::string TimeText(const platform::FILETIME& t) {
  return std::to_string((uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime);
}

// Every entry but the dots (whose times the listings' own reads may move) with all it reports.
Lines Listing(FileSystem& fs, const std::string& pattern) {
  Lines out;
  Result<Win32Search> search = fs.FindFirstFile(pattern);
  if (!search) return {"error " + std::to_string(search.error())};
  FoundEntry e;
  while (search->Next(e)) {
    if (e.name == "." || e.name == "..") continue;
    out.push_back(std::string(e.name) + "|" + std::string(e.alternateName) + "|" +
                  std::to_string(e.info.size) + "|" + std::to_string(e.info.attributes) + "|" +
                  TimeText(e.info.creationTime) + "|" + TimeText(e.info.lastAccessTime) + "|" +
                  TimeText(e.info.lastWriteTime));
  }
  return out;
}

std::string Field(const std::string& line, int k) {
  size_t begin = 0;
  for (int i = 0; i < k; ++i) begin = line.find('|', begin) + 1;
  return line.substr(begin, line.find('|', begin) - begin);
}

void Append(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::app) << text;
}

void SetTimes(const std::string& path, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A folder large enough to be watched while no other is: a cache that read it watches every
// folder it reads after. Made once; thousands of entries.
const std::string& BigFolder() {
  static const TempTree tree;
  static const std::string dir = [] {
    const std::string big = tree.Folder("big");
    const std::string filler(200, 'x');
    struct stat st;
    for (int i = 0; stat(big.c_str(), &st) == 0 && st.st_size < FolderCache::kWatchFromSize; ++i) {
      tree.File("big/" + std::to_string(i) + filler);
    }
    return big;
  }();
  return dir;
}

// Whether the cache vouches for the stats of the folder's index, read for a search, as of now.
bool Vouched(FolderCache& cache, const std::string& hostFolder) {
  Result<FolderCache::Lookup> look = cache.Get(hostFolder, FolderCache::Purpose::Search);
  return look && cache.VouchFor(hostFolder, *look->index) != nullptr;
}

TEST_F(FileSystemTest, ChangesBetweenTwoListingsShowInTheSecond) {
  int stillOpen = -1;  // a file its writer has not closed: no IN_CLOSE_WRITE tells of it
  const struct Case {
    const char* what;
    std::function<void(const TempTree&, const std::string&dir)> setUp, change;
  } cases[] = {
      {"a file grown", {}, [](auto&, auto& d) { Append(d + "/a.txt", "more"); }},
      {"a file touched", {}, [](auto&, auto& d) { SetTimes(d + "/a.txt", 1000000000); }},
      {"a file made read-only", {}, [](auto&, auto& d) { chmod((d + "/a.txt").c_str(), 0444); }},
      {"a file renamed",
       {},
       [](auto&, auto& d) { rename((d + "/a.txt").c_str(), (d + "/renamed.txt").c_str()); }},
      {"a file added", {}, [](auto& t, auto& d) { t.File(d.substr(t.root().size() + 1) + "/n"); }},
      {"a file removed", {}, [](auto&, auto& d) { unlink((d + "/b.txt").c_str()); }},
      {"a file grown while still open",
       [&](auto&, auto& d) { stillOpen = open((d + "/a.txt").c_str(), O_WRONLY | O_APPEND); },
       [&](auto&, auto&) { ASSERT_EQ(write(stillOpen, "more", 4), 4); }},
      // Changes that pass the folder's own watch by.
      {"a sub-folder's contents",
       [](auto& t, auto& d) {
         t.Folder(d.substr(t.root().size() + 1) + "/sub");
         SetTimes(d + "/sub", 1000000000);
       },
       [](auto& t, auto& d) { t.File(d.substr(t.root().size() + 1) + "/sub/inner"); }},
      {"a linked file outside",
       [](auto& t, auto& d) {
         t.File("outside/target.txt", "1");
         symlink(t.Host("outside/target.txt").c_str(), (d + "/link.txt").c_str());
       },
       [](auto& t, auto&) { Append(t.Host("outside/target.txt"), "2345"); }},
  };
  const std::string& big = BigFolder();
  int n = 0;
  for (const Case& c : cases) {
    const std::string rel = "watched" + std::to_string(n++);
    const std::string dir = tree_.Folder(rel);
    tree_.File(rel + "/a.txt", "a");
    tree_.File(rel + "/b.txt", "bb");
    tree_.File(rel + "/A file with a long name.txt", "ccc");
    if (c.setUp) c.setUp(tree_, dir);
    const std::string pattern = "C:\\" + rel + "\\*";
    FileSystem fs(Config());
    ASSERT_TRUE(fs.folders().Get(big, FolderCache::Purpose::Search));
    const Lines first = Listing(fs, pattern);
    EXPECT_EQ(Listing(fs, pattern), first) << c.what;
    EXPECT_TRUE(Vouched(fs.folders(), dir)) << c.what << ": an unchanged folder is vouched for";
    c.change(tree_, dir);
    const Lines second = Listing(fs, pattern);
    EXPECT_NE(second, first) << c.what;
    FileSystem fresh(Config());
    EXPECT_EQ(second, Listing(fresh, pattern)) << c.what;
    EXPECT_EQ(Listing(fs, pattern), second) << c.what << ", listed a third time";
  }
  close(stillOpen);
}

// A folder walked through first and searched after, as the current folder is: the types its
// walk read stand in for a read under the watch only for regular files; a link is re-stat'ed.
TEST_F(FileSystemTest, AFolderWalkedFirstReStatsItsLinks) {
  tree_.File("outside/target.txt", "1");
  const std::string dir = tree_.Folder("walked");
  tree_.File("walked/a.txt", "a");
  ASSERT_EQ(symlink(tree_.Host("outside/target.txt").c_str(), (dir + "/link.txt").c_str()), 0);
  SetTimes(dir, 1000000000);  // changed long before it is read: its stamp alone is trusted
  FileSystem fs(Config());
  ASSERT_TRUE(fs.folders().Get(BigFolder(), FolderCache::Purpose::Search));
  ASSERT_TRUE(fs.folders().Get(dir));
  const Lines first = Listing(fs, "C:\\walked\\*");
  ASSERT_TRUE(Vouched(fs.folders(), dir));
  Append(tree_.Host("outside/target.txt"), "2345");
  const Lines second = Listing(fs, "C:\\walked\\*");
  EXPECT_NE(second, first);
  FileSystem fresh(Config());
  EXPECT_EQ(second, Listing(fresh, "C:\\walked\\*"));
}

// The first listing takes the stats; changes made while it is yielded show in the next one,
// for entries it had reached and entries it had not.
TEST_F(FileSystemTest, ChangesDuringAListingShowInTheNext) {
  const std::string dir = tree_.Folder("busy");
  for (int i = 0; i < 40; ++i) tree_.File("busy/file " + std::to_string(100 + i), "x");
  FileSystem fs(Config());
  ASSERT_TRUE(fs.folders().Get(BigFolder(), FolderCache::Purpose::Search));
  Result<Win32Search> search = fs.FindFirstFile("C:\\busy\\*");
  ASSERT_TRUE(search);
  FoundEntry e;
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(search->Next(e));
  ASSERT_EQ(e.name, "file 109");
  Append(dir + "/file 105", "grown");  // reached already
  Append(dir + "/file 130", "grown");  // not yet
  SetTimes(dir + "/file 131", 1000000000);
  while (search->Next(e)) {
  }
  const Lines second = Listing(fs, "C:\\busy\\*");
  FileSystem fresh(Config());
  EXPECT_EQ(second, Listing(fresh, "C:\\busy\\*"));
  for (const char* name : {"file 105", "file 130"}) {
    const auto at = std::find_if(second.begin(), second.end(),
                                 [&](const std::string& s) { return s.rfind(name, 0) == 0; });
    ASSERT_NE(at, second.end());
    EXPECT_EQ(Field(*at, 2), "6") << *at;  // "x" and "grown"
  }
}

// Inotify descriptors of this process, each with whether a started program would inherit it.
std::vector<bool> InotifyInherited() {
  std::vector<bool> out;
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return out;
  while (const dirent* d = readdir(fds)) {
    char target[64] = {};
    const std::string link = std::string("/proc/self/fd/") + d->d_name;
    if (readlink(link.c_str(), target, sizeof target - 1) > 0 &&
        std::string(target) == "anon_inode:inotify") {
      out.push_back((fcntl(std::stoi(d->d_name), F_GETFD) & FD_CLOEXEC) == 0);
    }
  }
  closedir(fds);
  return out;
}

// The watch itself tells of each change of names, those too that no other event shows (a
// listing's folder stamp mostly shows them as well, but not within one tick of its clock).
TEST(FolderWatchTest, EachChangeOfNamesIsTold) {
  const struct Case {
    const char* what;
    std::function<void(const std::string&)> setUp, change;
  } cases[] = {
      {"a sub-folder made", [](auto&) {}, [](auto& d) { mkdir((d + "/new").c_str(), 0755); }},
      {"a sub-folder removed", [](auto& d) { mkdir((d + "/old").c_str(), 0755); },
       [](auto& d) { rmdir((d + "/old").c_str()); }},
      {"a file moved in", [](auto& d) { Append(d + "/../outside", "m"); },
       [](auto& d) { rename((d + "/../outside").c_str(), (d + "/m.txt").c_str()); }},
  };
  for (const Case& c : cases) {
    TempTree tree;
    const std::string dir = tree.Folder("watched");
    c.setUp(dir);
    const int folder = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    FolderWatches watches;
    const int wd = watches.Add(folder);
    close(folder);
    if (wd < 0) GTEST_SKIP() << "no inotify watch on this file system";
    c.change(dir);
    bool changed = false, failed = false;
    watches.Drain(
        [&](int at, FolderWatches::Event e) {
          changed = changed || (at == wd && e == FolderWatches::Event::Changed);
        },
        [&] { failed = true; });
    EXPECT_FALSE(failed) << c.what;
    EXPECT_TRUE(changed) << c.what;
  }
}

// Two paths to one folder share its one watch: the cache dropping one path leaves the other
// watched; a change through either is seen by both.
TEST(FolderWatchTest, OneFolderByTwoPathsSharesItsWatch) {
  TempTree tree;
  const std::string real = tree.Folder("real");
  tree.File("real/a.txt", "a");
  const std::string alias = tree.Host("alias");
  ASSERT_EQ(symlink(real.c_str(), alias.c_str()), 0);
  const std::string other = tree.Folder("other");
  const size_t inotifyBefore = InotifyInherited().size();

  {
    FolderCache cache(2, 0);
    ASSERT_TRUE(Vouched(cache, real));
    ASSERT_TRUE(Vouched(cache, alias));
    const std::vector<bool> inherited = InotifyInherited();
    EXPECT_EQ(inherited.size(), inotifyBefore + 1) << "one instance for the cache";
    EXPECT_EQ(std::count(inherited.begin(), inherited.end(), true), 0);

    ASSERT_TRUE(Vouched(cache, other));  // the least recently used, `real`, goes
    EXPECT_TRUE(Vouched(cache, alias)) << "the shared watch stays";
    Append(real + "/a.txt", "grown");
    EXPECT_FALSE(Vouched(cache, alias));
    EXPECT_TRUE(Vouched(cache, other));
    // Read anew, dropping `alias`, whose watch is the one `real` gets again: nothing seen yet.
    ASSERT_TRUE(Vouched(cache, real));
  }
  EXPECT_EQ(InotifyInherited().size(), inotifyBefore) << "the instance goes with its cache";
}

// The first watch costs the process's end a wait, which a small folder does not repay: it is
// watched only once a large one is.
TEST(FolderWatchTest, SmallFoldersAreWatchedOnlyOnceALargeOneIs) {
  TempTree tree;
  const std::string small = tree.Folder("small"), later = tree.Folder("later");
  tree.File("small/a");
  tree.File("later/a");
  const std::string& big = BigFolder();
  const size_t inotifyBefore = InotifyInherited().size();
  FolderCache cache;
  EXPECT_FALSE(Vouched(cache, small));
  EXPECT_EQ(InotifyInherited().size(), inotifyBefore) << "no instance made for it";
  EXPECT_TRUE(Vouched(cache, big));
  EXPECT_TRUE(Vouched(cache, later));
  EXPECT_TRUE(Vouched(cache, small)) << "read before, its stats still to be taken";
  // A folder only walked through, as the path of the current directory is at start, costs no
  // watch; its first search adds one while its stats are still to be taken, not after.
  const std::string walked = tree.Folder("walked"), searched = tree.Folder("searched");
  tree.File("walked/a");
  tree.File("searched/a");
  ASSERT_TRUE(cache.Get(walked));
  ASSERT_TRUE(cache.Get(searched));
  cache.Get(searched)->index->TakeDetails();
  EXPECT_TRUE(Vouched(cache, walked));
  EXPECT_FALSE(Vouched(cache, searched)) << "its stats were taken before any watch";
}

// Events lost to a full queue may be any folder's: none is vouched for after.
TEST(FolderWatchTest, AnOverflowedQueueLeavesNoFolderVouchedFor) {
  TempTree tree;
  const std::string busy = tree.Folder("busy"), quiet = tree.Folder("quiet");
  tree.File("busy/a");
  tree.File("busy/b");
  tree.File("quiet/c");
  FolderCache cache(64, 0);
  ASSERT_TRUE(Vouched(cache, busy));
  ASSERT_TRUE(Vouched(cache, quiet));
  int limit = 16384;
  if (FILE* f = fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
    if (fscanf(f, "%d", &limit) != 1) limit = 16384;
    fclose(f);
  }
  // Alternating, so that the kernel cannot fold each event into the one before.
  for (int i = 0; i <= limit; ++i) SetTimes(busy + (i % 2 ? "/a" : "/b"), 1000000000 + i);
  EXPECT_FALSE(Vouched(cache, quiet));
  EXPECT_FALSE(Vouched(cache, busy));
}

}  // namespace
}  // namespace machine::hostfs
