// The stats of many entries of one open folder. A large folder is stat'ed by a few worker
// threads at once (the host's file system answers them in parallel); each result lands at its
// entry's own place, so the outcome never depends on how the threads were scheduled. The
// workers block every signal, so signals keep reaching the machine's own thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/hostfs/attributes.h"

namespace machine::hostfs {

// Below this many entries one thread does the work: starting workers would cost more.
inline constexpr size_t kEntriesPerStatWorker = 256;
// At most this many threads, whatever the host has.
inline constexpr unsigned kMaxStatWorkers = 8;

// The number of threads for `count` entries: one for small folders, else one per
// kEntriesPerStatWorker entries up to the host's cores, capped at kMaxStatWorkers.
unsigned StatWorkersFor(size_t count);

// StatHostAt(folderFd, names[i]) into stats[i]; ok[i] says whether it succeeded.
void StatEntries(int folderFd, const std::vector<const char*>& names, std::vector<HostStat>& stats,
                 std::vector<uint8_t>& ok);

}  // namespace machine::hostfs
