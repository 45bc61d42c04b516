// Work over the entries of a large folder shared out to the process's one pool of worker
// threads. The range is cut into chunks of a fixed size, each handed whole to one thread, so work
// that writes only to the places of its own entries (or of its own chunk) gives the same result
// however the threads were scheduled. The pool is sized by the CPUs the process may run on and
// started when first needed; on one CPU it has no threads and the caller does all the work. The
// workers block every signal, so signals keep reaching the machine's own thread, which takes its
// share of the chunks too.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace machine::hostfs {

// At most this many threads (the caller included), whatever the host has.
inline constexpr unsigned kMaxWorkers = 8;

// The CPUs the process may run on now (its affinity mask).
unsigned UsableCpus();

// Worker threads started with the first job and kept until the pool goes. A job is offered to
// them all; each that wakes while the job still wants helpers takes chunks until none is left.
class WorkerPool {
 public:
  // The process's pool: one worker fewer than UsableCpus() at its first use (the caller is the
  // other), at most kMaxWorkers - 1.
  static WorkerPool& Shared();

  explicit WorkerPool(unsigned workers) : size_(workers) {}
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // As ParallelFor, with at most `helpers` workers beside the caller.
  void Run(size_t count, size_t chunk, unsigned helpers,
           const std::function<void(size_t begin, size_t end)>& work);

 private:
  struct Job;
  void StartWorkers();
  void Serve();

  const unsigned size_;
  bool started_ = false;
  std::vector<std::thread> workers_;
  std::mutex running_;  // one job at a time
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  Job* job_ = nullptr;
  size_t wanted_ = 0;
  uint64_t generation_ = 0;
  bool stopping_ = false;
};

// The threads worth using for `count` items of which one thread should do at least
// `perWorker`: one for small amounts, never more than UsableCpus() or kMaxWorkers.
unsigned WorkersFor(size_t count, size_t perWorker);

// work(begin, end) for every chunk [begin, end) of [0, count): begin is a multiple of `chunk`,
// end is begin + chunk or count. Runs on up to `threads` threads (the caller and the shared
// pool's workers) and returns when all are done.
void ParallelFor(size_t count, size_t chunk, unsigned threads,
                 const std::function<void(size_t begin, size_t end)>& work);

// Sorts `items` by `less`, a strict order under which no two items are equal (so the result is
// the one order there is): cut into `threads` parts at splitters taken from a sample, each part
// then sorted on a thread of its own. In place: no second list of the items.
template <class T, class Less>
void ParallelSort(std::vector<T>& items, unsigned threads, Less less) {
  constexpr size_t kSamplesPerPart = 16;
  const size_t parts = std::max(1u, threads), count = items.size();
  if (parts == 1 || count < parts * kSamplesPerPart) {
    std::sort(items.begin(), items.end(), less);
    return;
  }
  std::vector<T> sample;
  for (size_t k = 0; k < parts * kSamplesPerPart; ++k) {
    sample.push_back(items[k * count / (parts * kSamplesPerPart)]);
  }
  std::sort(sample.begin(), sample.end(), less);
  std::vector<size_t> bounds{0};
  auto rest = items.begin();
  for (size_t p = 1; p < parts; ++p) {
    const T& splitter = sample[p * kSamplesPerPart];
    rest = std::partition(rest, items.end(), [&](const T& x) { return less(x, splitter); });
    bounds.push_back(static_cast<size_t>(rest - items.begin()));
  }
  bounds.push_back(count);
  ParallelFor(parts, 1, threads, [&](size_t begin, size_t end) {
    for (size_t p = begin; p < end; ++p) {
      std::sort(items.begin() + bounds[p], items.begin() + bounds[p + 1], less);
    }
  });
}

}  // namespace machine::hostfs
