#include "machine/hostfs/entry_stats.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <system_error>
#include <thread>

namespace machine::hostfs {
namespace {

// Entries a thread takes at a time: small enough to share out a folder evenly, large enough
// that the shared counter is rarely touched.
constexpr size_t kChunk = 64;

}  // namespace

unsigned StatWorkersFor(size_t count) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t wanted = std::max<size_t>(1, count / kEntriesPerStatWorker);
  return static_cast<unsigned>(std::min<size_t>({wanted, cores, kMaxStatWorkers}));
}

void StatEntries(int folderFd, const std::vector<const char*>& names, std::vector<HostStat>& stats,
                 std::vector<uint8_t>& ok) {
  const size_t count = names.size();
  stats.assign(count, HostStat{});
  ok.assign(count, 0);
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (;;) {
      const size_t begin = next.fetch_add(kChunk, std::memory_order_relaxed);
      if (begin >= count) return;
      for (size_t i = begin; i < std::min(count, begin + kChunk); ++i) {
        Result<HostStat> st = StatHostAt(folderFd, names[i]);
        if (st) {
          stats[i] = *st;
          ok[i] = 1;
        }
      }
    }
  };

  std::vector<std::thread> workers;
  const unsigned threads = StatWorkersFor(count);
  if (threads > 1) {
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);  // inherited by the workers
    workers.reserve(threads - 1);
    try {
      for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
    } catch (const std::system_error&) {
      // No more threads to be had: those started and this one share the work.
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  }
  work();
  for (std::thread& w : workers) w.join();
}

}  // namespace machine::hostfs
