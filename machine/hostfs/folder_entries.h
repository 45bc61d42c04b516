// The names of an open host folder, as readdir gives them.
#pragma once

#include <dirent.h>

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>

#include "machine/hostfs/result.h"
#include "machine/hostfs/win_error.h"

namespace machine::hostfs {

using OpenFolder = std::unique_ptr<DIR, int (*)(DIR*)>;
// A host folder of any path length opened for readdir. Errors: as FolderOpenError gives them.
Result<OpenFolder> OpenFolderForReading(const std::string& hostFolder);

// Calls take(name, type) for each entry of `dir` but "." and "..", type being readdir's d_type,
// until one fails; that failure, a failed read's error, or success.
template <class Take>
Status ForEachEntry(DIR* dir, Take take) {
  errno = 0;
  while (const dirent* d = readdir(dir)) {
    const std::string_view name = d->d_name;
    if (name != "." && name != "..") {
      if (const Status taken = take(name, d->d_type); !taken) return taken;
    }
    errno = 0;  // readdir tells an error only through errno, which `take` may have set
  }
  if (errno != 0) return Status{WinErrorFromErrno(errno)};
  return Status{};
}

}  // namespace machine::hostfs
