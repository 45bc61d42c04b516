// The host's mount table and what kind of Windows drive each mount is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace machine::hostfs {

struct MountEntry {
  std::string device;      // e.g. /dev/sr0, server:/export, //server/share
  std::string mountPoint;  // absolute host path, octal escapes (\040) decoded
  std::string fsType;      // e.g. ext4, iso9660, nfs4, fuse.sshfs
};

// Lines of /proc/self/mounts (or fstab) form: device, mount point, type, options...
std::vector<MountEntry> ParseMountTable(std::string_view text);
// An unreadable table reads as empty.
std::vector<MountEntry> ReadMountTable(const std::string& path);

// The Windows drive type (platform::DRIVE_*) of a mount: tmpfs/ramfs a RAM drive, iso9660/udf a
// CD-ROM, nfs/cifs/smb3/sshfs a network drive, a block device whose
// <sysBlock>/<dev>/removable reads 1 removable, else fixed.
uint32_t DriveTypeOfMount(const MountEntry& mount, const std::string& sysBlock = "/sys/block");

// Whether a mount is one that becomes a drive on its own (CD, removable or network).
bool IsDriveMount(uint32_t driveType);

// The mount holding a host path: the entry with the longest mount point that prefixes it (the
// last such entry, as later mounts hide earlier ones); nullptr when none does.
const MountEntry* MountOf(const std::vector<MountEntry>& table, std::string_view hostPath);

}  // namespace machine::hostfs
