#include "machine/hostfs/entry_stats.h"

#include "machine/hostfs/parallel_for.h"

namespace machine::hostfs {

void StatEntries(int folderFd, const std::vector<const char*>& names, std::vector<HostStat>& stats,
                 std::vector<uint8_t>& ok) {
  const size_t count = names.size();
  stats.assign(count, HostStat{});
  ok.assign(count, 0);
  // Chunks small enough to share a folder out evenly, large enough that the threads rarely
  // meet at the shared counter.
  constexpr size_t kChunk = 64;
  ParallelFor(count, kChunk, WorkersFor(count, kEntriesPerStatWorker),
              [&](size_t begin, size_t end) {
                for (size_t i = begin; i < end; ++i) {
                  Result<HostStat> st = StatHostAt(folderFd, names[i]);
                  if (st) {
                    stats[i] = *st;
                    ok[i] = 1;
                  }
                }
              });
}

}  // namespace machine::hostfs
