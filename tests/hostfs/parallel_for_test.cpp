// The worker pool: every chunk handed out once, threads made once for the pool, none on one CPU.
#include "machine/hostfs/parallel_for.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <random>
#include <vector>

namespace machine::hostfs {
namespace {

size_t ThreadsOfProcess() {
  size_t count = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return 0;
  while (const dirent* d = readdir(tasks)) count += d->d_name[0] != '.';
  closedir(tasks);
  return count;
}

// Each index's counter goes to one exactly once, and each chunk starts at a multiple of it.
void ExpectEachIndexOnce(WorkerPool& pool, size_t count, size_t chunk, unsigned helpers) {
  std::vector<std::atomic<int>> seen(count);
  std::atomic<bool> aligned{true};
  pool.Run(count, chunk, helpers, [&](size_t begin, size_t end) {
    if (begin % chunk != 0 || end != std::min(count, begin + chunk)) aligned = false;
    for (size_t i = begin; i < end; ++i) seen[i].fetch_add(1);
  });
  EXPECT_TRUE(aligned) << count << "/" << chunk;
  for (size_t i = 0; i < count; ++i) ASSERT_EQ(seen[i].load(), 1) << i << " of " << count;
}

TEST(WorkerPool, EveryChunkOnceAndTheThreadsMadeOnlyOnce) {
  WorkerPool pool(3);
  const size_t before = ThreadsOfProcess();
  struct Case {
    size_t count, chunk;
    unsigned helpers;
  };
  for (const Case& c :
       {Case{0, 8, 3}, Case{5, 8, 3}, Case{1000, 7, 3}, Case{4096, 64, 1}, Case{100000, 64, 8}}) {
    ExpectEachIndexOnce(pool, c.count, c.chunk, c.helpers);
  }
  const size_t started = ThreadsOfProcess();
  EXPECT_EQ(started, before + 3);
  for (int job = 0; job < 20; ++job) ExpectEachIndexOnce(pool, 10000, 64, 3);
  EXPECT_EQ(ThreadsOfProcess(), started);
}

TEST(WorkerPool, NoWorkersNoThreads) {
  WorkerPool pool(0);
  const size_t before = ThreadsOfProcess();
  ExpectEachIndexOnce(pool, 10000, 64, 7);
  EXPECT_EQ(ThreadsOfProcess(), before);
}

// The one order there is, whatever the parts: shuffled unique keys, and keys already in order
// or in reverse, where the splitters' sample is least even.
TEST(ParallelSort, GivesTheOneOrderThereIs) {
  std::mt19937_64 random(5);
  std::vector<uint64_t> shuffled(100000);
  for (uint64_t& k : shuffled) k = random();
  std::vector<uint64_t> ascending(50000), descending(50000);
  for (size_t i = 0; i < ascending.size(); ++i) ascending[i] = i * 7;
  for (size_t i = 0; i < descending.size(); ++i) descending[i] = (descending.size() - i) * 3;
  for (const std::vector<uint64_t>& keys : {shuffled, ascending, descending}) {
    std::vector<uint64_t> expected = keys;
    std::sort(expected.begin(), expected.end());
    for (const unsigned threads : {1u, 2u, 3u, 8u}) {
      std::vector<uint64_t> sorted = keys;
      ParallelSort(sorted, threads, std::less<uint64_t>());
      EXPECT_EQ(sorted, expected) << threads << " threads";
    }
  }
}

// The shared pool's size comes from the affinity mask, not the host's count of cores: a process
// held to one CPU does all the work on its own thread.
TEST(WorkerPool, OneUsableCpuMeansNoWorkerThreads) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(10);
    if (UsableCpus() != 1) _exit(11);
    if (WorkersFor(1000000, 1) != 1) _exit(12);
    const size_t before = ThreadsOfProcess();
    std::atomic<size_t> sum{0};
    ParallelFor(100000, 64, 8, [&](size_t begin, size_t end) { sum += end - begin; });
    if (sum != 100000) _exit(13);
    _exit(ThreadsOfProcess() == before ? 0 : 14);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace machine::hostfs
