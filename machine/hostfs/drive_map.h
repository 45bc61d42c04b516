// The machine's drives: letters and UNC shares mapped to host folders, each with its type.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace machine::hostfs {

struct DriveMapping {
  char letter = 0;               // 'A'..'Z' (either case)
  std::string hostFolder;        // absolute host path
  std::optional<uint32_t> type;  // platform::DRIVE_*; unset: from the host
};

struct ShareMapping {
  std::string server, share;  // \\SERVER\SHARE, compared without regard to case
  std::string hostFolder;
};

struct HostFsConfig {
  // C: is the host root unless a mapping names C: or C: is removed.
  std::vector<DriveMapping> drives;
  std::vector<char> removedLetters;  // letters that are no drive (C: included)
  std::vector<ShareMapping> shares;  // network drives reached by UNC name
  bool drivesFromMounts = true;      // add the host's CD, removable and network mounts
  std::string mountTable = "/proc/self/mounts";
  std::string sysBlock = "/sys/block";
  std::string hostCurrentDirectory;  // empty: the host process's own (getcwd)
};

struct Drive {
  char letter = 0;            // 'A'..'Z'; 0 for a share
  std::string hostRoot;       // absolute host path without a trailing '/' ("" is the host root)
  uint32_t type = 0;          // platform::DRIVE_*
  std::string server, share;  // set for a share
};

// Where a host path lies: on which drive or share, and the path below its root.
struct HostLocation {
  const Drive* drive = nullptr;
  std::vector<std::string> parts;  // host names below the root
};

class DriveMap {
 public:
  DriveMap() = default;
  // Explicit letters first, then the mount table's drives on the free letters from D: on.
  static DriveMap Build(const HostFsConfig& config);

  // nullptr when the letter (either case) is no drive.
  const Drive* Find(char letter) const;
  const Drive* FindShare(std::string_view server, std::string_view share) const;
  // Bit 0 is A:, as GetLogicalDrives gives it.
  uint32_t LogicalDrivesMask() const;
  // The drive (letters before shares) whose root holds the host path most closely.
  std::optional<HostLocation> Locate(std::string_view hostPath) const;

 private:
  std::array<std::optional<Drive>, 26> letters_;
  std::vector<Drive> shares_;
};

}  // namespace machine::hostfs
