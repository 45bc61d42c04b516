#include "machine/hostfs/entry_stats.h"

#include "machine/hostfs/parallel_for.h"

namespace machine::hostfs {

void StatEntries(int folderFd, size_t count, const std::function<const char*(size_t)>& nameOf,
                 const std::function<void(size_t, const HostStat*)>& take) {
  // Chunks small enough to share a folder out evenly, large enough that the threads rarely
  // meet at the shared counter.
  constexpr size_t kChunk = 64;
  ParallelFor(count, kChunk, WorkersFor(count, kEntriesPerStatWorker),
              [&](size_t begin, size_t end) {
                for (size_t i = begin; i < end; ++i) {
                  const Result<HostStat> st = StatHostAt(folderFd, nameOf(i));
                  take(i, st ? &*st : nullptr);
                }
              });
}

}  // namespace machine::hostfs
