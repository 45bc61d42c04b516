#include "machine/hostfs/parallel_for.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <system_error>
#include <thread>
#include <vector>

namespace machine::hostfs {

unsigned WorkersFor(size_t count, size_t perWorker) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t wanted = std::max<size_t>(1, count / std::max<size_t>(1, perWorker));
  return static_cast<unsigned>(std::min<size_t>({wanted, cores, kMaxWorkers}));
}

void ParallelFor(size_t count, size_t chunk, unsigned threads,
                 const std::function<void(size_t begin, size_t end)>& work) {
  std::atomic<size_t> next{0};
  const auto share = [&] {
    for (;;) {
      const size_t begin = next.fetch_add(chunk, std::memory_order_relaxed);
      if (begin >= count) return;
      work(begin, std::min(count, begin + chunk));
    }
  };
  std::vector<std::thread> workers;
  if (threads > 1 && count > chunk) {
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);  // inherited by the workers
    workers.reserve(threads - 1);
    try {
      for (unsigned t = 1; t < threads; ++t) workers.emplace_back(share);
    } catch (const std::system_error&) {
      // No more threads to be had: those started and this one share the work.
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  }
  share();
  for (std::thread& w : workers) w.join();
}

}  // namespace machine::hostfs
