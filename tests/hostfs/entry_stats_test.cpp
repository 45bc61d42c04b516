// The stats of a folder's entries taken by several threads.
#include "machine/hostfs/entry_stats.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine/hostfs/parallel_for.h"
#include "temp_tree.h"

namespace machine::hostfs {
namespace {

// Each entry's size is its number, so a result at the wrong place shows.
TEST(EntryStats, EveryResultLandsAtItsOwnEntry) {
  test::TempTree tree;
  const size_t count = kEntriesPerStatWorker * kMaxWorkers + 37;  // a ragged last share
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    names.push_back("f" + std::to_string(i));
    ASSERT_EQ(truncate(tree.File(names.back()).c_str(), static_cast<off_t>(i)), 0);
  }
  names.insert(names.begin() + 100, "missing");
  if (UsableCpus() > 1) {
    EXPECT_GT(WorkersFor(names.size(), kEntriesPerStatWorker), 1u);
  }

  const int fd = open(tree.root().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::vector<HostStat> stats(names.size());
  std::vector<uint8_t> ok(names.size()), calls(names.size());
  StatEntries(
      fd, names.size(), [&](size_t i) { return names[i].c_str(); },
      [&](size_t i, const HostStat* st) {
        ++calls[i];
        if (st) stats[i] = *st;
        ok[i] = st != nullptr;
      });
  close(fd);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), 1), static_cast<long>(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == "missing") {
      EXPECT_FALSE(ok[i]);
      continue;
    }
    ASSERT_TRUE(ok[i]) << names[i];
    EXPECT_EQ("f" + std::to_string(stats[i].size), names[i]);
  }
}

}  // namespace
}  // namespace machine::hostfs
