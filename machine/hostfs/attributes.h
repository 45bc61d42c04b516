// Attributes, sizes and times of host entries as Windows and DOS report them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

#include "machine/hostfs/result.h"
#include "platform/win32_records.h"

namespace machine::hostfs {

// What the host says about one entry.
struct HostStat {
  mode_t mode = 0;
  uint64_t size = 0;
  uint64_t inode = 0;
  timespec birthTime{};  // zero when the host keeps none
  timespec accessTime{}, writeTime{};
  bool hasBirthTime = false;
  std::optional<uint32_t> dosAttrib;  // the attributes kept in user.DOSATTRIB, where set
};

// stat(2) of the path, falling back to lstat(2) for a dangling link; birth time where statx
// gives one.
Result<HostStat> StatHost(const char* hostPath);
// The same for a name in an open folder.
Result<HostStat> StatHostAt(int dirFd, const char* name);

// Directory 0x10; archive 0x20 for a regular file; read-only 0x01 without any write permission
// bit; hidden 0x02 for a name starting with '.' other than "." and "..".
uint32_t Win32Attributes(std::string_view name, mode_t mode);
// The same where the entry keeps no attributes of its own; where it does, those for hidden,
// system and archive (and a folder's read-only) beside the mode's folder and read-only bits,
// NORMAL when that leaves none.
uint32_t Win32Attributes(std::string_view name, const HostStat& st);
// The DOS attribute byte of Win32 attributes (the six DOS bits).
uint8_t DosAttributes(uint32_t win32Attributes);

// 100-ns intervals since 1601-01-01 UTC.
platform::FILETIME FileTimeOf(const timespec& t);
// The host time of a FILETIME, FileTimeOf's inverse.
timespec TimespecOf(const platform::FILETIME& t);
// Local time in the packed MS-DOS form; clamped to 1980-01-01 00:00 and 2107-12-31 23:59:58.
uint32_t DosPackedTime(const timespec& t);

// Everything a search or attribute query reports for one entry.
struct EntryInfo {
  uint32_t attributes = 0;  // Win32 bits
  uint64_t size = 0;        // 0 for a directory
  platform::FILETIME creationTime{}, lastAccessTime{}, lastWriteTime{};
};
// Creation time is the birth time where the host keeps one, else the last write.
EntryInfo EntryInfoOf(std::string_view name, const HostStat& st);

}  // namespace machine::hostfs
