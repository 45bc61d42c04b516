#include "tests/support/drives.h"

namespace test_support {

machine::hostfs::HostFsConfig DrivesOn(std::vector<machine::hostfs::DriveMapping> drives,
                                       std::string hostCurrentDirectory) {
  machine::hostfs::HostFsConfig config;
  config.drives = std::move(drives);
  config.drivesFromMounts = false;
  config.hostCurrentDirectory = std::move(hostCurrentDirectory);
  return config;
}

}  // namespace test_support
