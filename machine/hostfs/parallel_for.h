// Work over the entries of a large folder shared out to a few threads. The range is cut into
// chunks of a fixed size, each handed whole to one thread, so work that writes only to the
// places of its own entries (or of its own chunk) gives the same result however the threads were
// scheduled. The workers block every signal, so signals keep reaching the machine's own thread,
// which takes its share of the chunks too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <vector>

namespace machine::hostfs {

// At most this many threads, whatever the host has.
inline constexpr unsigned kMaxWorkers = 8;

// The threads worth starting for `count` items of which one thread should do at least
// `perWorker`: one for small amounts, never more than the host's cores or kMaxWorkers.
unsigned WorkersFor(size_t count, size_t perWorker);

// work(begin, end) for every chunk [begin, end) of [0, count): begin is a multiple of `chunk`,
// end is begin + chunk or count. Runs on up to `threads` threads and returns when all are done.
void ParallelFor(size_t count, size_t chunk, unsigned threads,
                 const std::function<void(size_t begin, size_t end)>& work);

// Sorts `items` by `less`, a strict order under which no two items are equal (so the result is
// the one order there is): `threads` parts sorted at once, then merged pairwise.
template <class T, class Less>
void ParallelSort(std::vector<T>& items, unsigned threads, Less less) {
  const size_t parts = std::max(1u, threads);
  const size_t part = (items.size() + parts - 1) / parts;
  if (parts == 1 || part == 0) {
    std::sort(items.begin(), items.end(), less);
    return;
  }
  ParallelFor(items.size(), part, threads, [&](size_t begin, size_t end) {
    std::sort(items.begin() + begin, items.begin() + end, less);
  });
  std::vector<T> merged(items.size());
  for (size_t run = part; run < items.size(); run *= 2) {
    ParallelFor(items.size(), 2 * run, threads, [&](size_t begin, size_t end) {
      const size_t middle = std::min(begin + run, end);
      std::merge(std::make_move_iterator(items.begin() + begin),
                 std::make_move_iterator(items.begin() + middle),
                 std::make_move_iterator(items.begin() + middle),
                 std::make_move_iterator(items.begin() + end), merged.begin() + begin, less);
    });
    items.swap(merged);
  }
}

}  // namespace machine::hostfs
