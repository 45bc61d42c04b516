// Pieces of host paths.
#pragma once

#include <string_view>

namespace machine::hostfs {

// What follows the last '/' of a host path; the whole path when it has none.
inline std::string_view HostBaseName(std::string_view hostPath) {
  return hostPath.substr(hostPath.rfind('/') + 1);  // npos + 1 is 0
}

}  // namespace machine::hostfs
