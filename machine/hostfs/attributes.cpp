#include "machine/hostfs/attributes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "machine/hostfs/dos_attrib.h"
#include "platform/dos_records.h"

namespace machine::hostfs {
namespace {

timespec TimeOf(const statx_timestamp& t) {
  return timespec{t.tv_sec, t.tv_nsec};
}

}  // namespace

Result<HostStat> StatHostAt(int dirFd, const char* name) {
  struct statx st;
  constexpr unsigned kMask = STATX_BASIC_STATS | STATX_BTIME;
  if (statx(dirFd, name, AT_STATX_SYNC_AS_STAT, kMask, &st) != 0) {
    const int err = errno;
    if (err != ENOENT ||
        statx(dirFd, name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, kMask, &st) != 0) {
      return WinErrorFromErrno(err);
    }
  }
  HostStat out;
  out.mode = st.stx_mode;
  out.size = st.stx_size;
  out.inode = st.stx_ino;
  out.accessTime = TimeOf(st.stx_atime);
  out.writeTime = TimeOf(st.stx_mtime);
  out.hasBirthTime = (st.stx_mask & STATX_BTIME) != 0;
  if (out.hasBirthTime) out.birthTime = TimeOf(st.stx_btime);
  out.dosAttrib = ReadDosAttrib(dirFd, name);
  return out;
}

Result<HostStat> StatHost(const char* hostPath) {
  return StatHostAt(AT_FDCWD, hostPath);
}

uint32_t Win32Attributes(std::string_view name, mode_t mode) {
  uint32_t attributes = 0;
  if (S_ISDIR(mode)) attributes |= platform::FILE_ATTRIBUTE_DIRECTORY;
  if (S_ISREG(mode)) attributes |= platform::FILE_ATTRIBUTE_ARCHIVE;
  if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= platform::FILE_ATTRIBUTE_READONLY;
  if (name.size() > 1 && name[0] == '.' && name != "..") {
    attributes |= platform::FILE_ATTRIBUTE_HIDDEN;
  }
  // Windows reports an entry without any other attribute as NORMAL (a device or socket here).
  return attributes ? attributes : platform::FILE_ATTRIBUTE_NORMAL;
}

uint32_t Win32Attributes(std::string_view name, const HostStat& st) {
  if (!st.dosAttrib) return Win32Attributes(name, st.mode);
  constexpr uint32_t kKept = platform::FILE_ATTRIBUTE_HIDDEN | platform::FILE_ATTRIBUTE_SYSTEM |
                             platform::FILE_ATTRIBUTE_ARCHIVE;
  const uint32_t fromMode = Win32Attributes("", st.mode) & (platform::FILE_ATTRIBUTE_DIRECTORY |
                                                            platform::FILE_ATTRIBUTE_READONLY);
  const uint32_t readOnly =
      S_ISDIR(st.mode) ? *st.dosAttrib & platform::FILE_ATTRIBUTE_READONLY : 0;
  const uint32_t attributes = fromMode | readOnly | (*st.dosAttrib & kKept);
  return attributes ? attributes : platform::FILE_ATTRIBUTE_NORMAL;
}

uint8_t DosAttributes(uint32_t win32Attributes) {
  return win32Attributes & platform::faAnyFile;
}

constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr int64_t kTicksPerSecond = 10000000;

platform::FILETIME FileTimeOf(const timespec& t) {
  const int64_t seconds = t.tv_sec + kSecondsFrom1601To1970;
  const uint64_t ticks = seconds < 0 ? 0
                                     : static_cast<uint64_t>(seconds) * kTicksPerSecond +
                                           static_cast<uint64_t>(t.tv_nsec) / 100;
  return platform::FILETIME{static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
}

timespec TimespecOf(const platform::FILETIME& t) {
  const uint64_t ticks = static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
  const int64_t since1970 = static_cast<int64_t>(ticks) - kSecondsFrom1601To1970 * kTicksPerSecond;
  int64_t seconds = since1970 / kTicksPerSecond, rest = since1970 % kTicksPerSecond;
  if (rest < 0) rest += kTicksPerSecond, --seconds;
  return timespec{static_cast<time_t>(seconds), static_cast<long>(rest * 100)};
}

uint32_t DosPackedTime(const timespec& t) {
  std::tm local{};
  const time_t seconds = t.tv_sec;
  if (localtime_r(&seconds, &local) == nullptr || local.tm_year < 80) {
    return platform::PackTime16({1980, 1, 1, 0, 0, 0});
  }
  if (local.tm_year > 207) return platform::PackTime16({2107, 12, 31, 23, 59, 58});
  return platform::PackTime16(
      {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
       static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_hour),
       static_cast<uint16_t>(local.tm_min), static_cast<uint16_t>(local.tm_sec)});
}

EntryInfo EntryInfoOf(std::string_view name, const HostStat& st) {
  EntryInfo info;
  info.attributes = Win32Attributes(name, st);
  info.size = S_ISDIR(st.mode) ? 0 : st.size;
  info.creationTime = FileTimeOf(st.hasBirthTime ? st.birthTime : st.writeTime);
  info.lastAccessTime = FileTimeOf(st.accessTime);
  info.lastWriteTime = FileTimeOf(st.writeTime);
  return info;
}

}  // namespace machine::hostfs
