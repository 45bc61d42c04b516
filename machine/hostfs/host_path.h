// Pieces of host paths, and host paths of any length: a drive's folders can lie deeper than the
// host's PATH_MAX, so a longer path is walked in pieces, each opened relative to the one before.
#pragma once

#include <string>
#include <string_view>

#include "machine/host/unique_fd.h"
#include "machine/hostfs/attributes.h"
#include "machine/hostfs/result.h"

namespace machine::hostfs {

// What follows the last '/' of a host path; the whole path when it has none.
inline std::string_view HostBaseName(std::string_view hostPath) {
  return hostPath.substr(hostPath.rfind('/') + 1);  // npos + 1 is 0
}

// open(2) of an absolute host folder of any length, with `flags` (O_DIRECTORY and O_CLOEXEC
// added); none held, with errno set, when it cannot be opened.
host::UniqueFd OpenHostFolder(const std::string& hostPath, int flags);

// StatHost of an absolute host path of any length.
Result<HostStat> StatHostPath(const std::string& hostPath);

}  // namespace machine::hostfs
