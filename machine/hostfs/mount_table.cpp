#include "machine/hostfs/mount_table.h"

#include <fstream>
#include <sstream>

#include "platform/win32_records.h"

namespace machine::hostfs {
namespace {

// The mount table writes space, tab, newline and backslash in a field as \040, \011, \012, \134.
std::string DecodeField(std::string_view field) {
  std::string out;
  const auto octal = [&](size_t k) { return field[k] >= '0' && field[k] <= '7'; };
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out += static_cast<char>((field[i + 1] - '0') << 6 | (field[i + 2] - '0') << 3 |
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// "1" in <sysBlock>/<dev>/removable, for the device or, for a partition, its disk.
bool IsRemovable(const std::string& device, const std::string& sysBlock) {
  if (!StartsWith(device, "/dev/")) return false;
  std::string name = device.substr(5);
  const auto flag = [&](const std::string& dev) {
    std::ifstream in(sysBlock + "/" + dev + "/removable");
    char c = 0;
    return in.get(c) && c == '1';
  };
  if (flag(name)) return true;
  // sdb1 belongs to sdb, mmcblk0p1 to mmcblk0, nvme0n1p2 to nvme0n1.
  while (!name.empty() && name.back() >= '0' && name.back() <= '9') name.pop_back();
  if (name.size() > 1 && name.back() == 'p' && name[name.size() - 2] >= '0' &&
      name[name.size() - 2] <= '9') {
    name.pop_back();
  }
  return !name.empty() && name != device.substr(5) && flag(name);
}

}  // namespace

std::vector<MountEntry> ParseMountTable(std::string_view text) {
  std::vector<MountEntry> table;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string device, mountPoint, fsType;
    if (!(fields >> device >> mountPoint >> fsType) || device[0] == '#') continue;
    table.push_back({DecodeField(device), DecodeField(mountPoint), DecodeField(fsType)});
  }
  return table;
}

std::vector<MountEntry> ReadMountTable(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return ParseMountTable(text.str());
}

uint32_t DriveTypeOfMount(const MountEntry& mount, const std::string& sysBlock) {
  const std::string_view type = mount.fsType;
  if (type == "tmpfs" || type == "ramfs") return platform::DRIVE_RAMDISK;
  if (type == "iso9660" || type == "udf") return platform::DRIVE_CDROM;
  if (type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" || type == "smbfs" ||
      type == "sshfs" || type == "fuse.sshfs") {
    return platform::DRIVE_REMOTE;
  }
  if (IsRemovable(mount.device, sysBlock)) return platform::DRIVE_REMOVABLE;
  return platform::DRIVE_FIXED;
}

bool IsDriveMount(uint32_t driveType) {
  return driveType == platform::DRIVE_REMOVABLE || driveType == platform::DRIVE_CDROM ||
         driveType == platform::DRIVE_REMOTE;
}

const MountEntry* MountOf(const std::vector<MountEntry>& table, std::string_view hostPath) {
  const MountEntry* best = nullptr;
  size_t bestLength = 0;
  for (const MountEntry& mount : table) {
    std::string_view point = mount.mountPoint;
    while (!point.empty() && point.back() == '/') point.remove_suffix(1);  // "/" becomes ""
    const bool holds = StartsWith(hostPath, point) &&
                       (hostPath.size() == point.size() || hostPath[point.size()] == '/');
    if (holds && (best == nullptr || point.size() >= bestLength)) {
      best = &mount;
      bestLength = point.size();
    }
  }
  return best;
}

}  // namespace machine::hostfs
