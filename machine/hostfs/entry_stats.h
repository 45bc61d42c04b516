// The stats of many entries of one open folder. A large folder is stat'ed by a few threads at
// once (ParallelFor; the host's file system answers them in parallel); each result is handed
// over for its entry's own place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "machine/hostfs/attributes.h"

namespace machine::hostfs {

// Each thread stats at least this many entries: for fewer, sharing out would cost more.
inline constexpr size_t kEntriesPerStatWorker = 256;

// StatHostAt(folderFd, nameOf(i)) for every i below `count`, handed to take(i, stat), the stat
// being nullptr where it failed. Calls for different entries may come from different threads
// at once.
void StatEntries(int folderFd, size_t count, const std::function<const char*(size_t)>& nameOf,
                 const std::function<void(size_t, const HostStat*)>& take);

}  // namespace machine::hostfs
