// The stats of many entries of one open folder. A large folder is stat'ed by a few threads at
// once (ParallelFor; the host's file system answers them in parallel); each result lands at its
// entry's own place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/hostfs/attributes.h"

namespace machine::hostfs {

// Each thread stats at least this many entries: for fewer, starting one would cost more.
inline constexpr size_t kEntriesPerStatWorker = 256;

// StatHostAt(folderFd, names[i]) into stats[i]; ok[i] says whether it succeeded.
void StatEntries(int folderFd, const std::vector<const char*>& names, std::vector<HostStat>& stats,
                 std::vector<uint8_t>& ok);

}  // namespace machine::hostfs
