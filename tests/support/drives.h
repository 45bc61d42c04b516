// The machine's drives on test folders only: none found among the host's mounts, the host's
// current directory a folder of the test's. C: stays the host root unless a mapping names it.
#pragma once

#include <string>
#include <vector>

#include "machine/hostfs/drive_map.h"

namespace test_support {

machine::hostfs::HostFsConfig DrivesOn(std::vector<machine::hostfs::DriveMapping> drives,
                                       std::string hostCurrentDirectory);

}  // namespace test_support
