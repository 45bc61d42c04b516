// Host file operations shared by kernel32's functions, in Windows error codes.
#pragma once

#include <string>

#include "machine/hostfs/attributes.h"
#include "machine/hostfs/result.h"
#include "machine/profiles.h"

namespace machine::win32 {

// What the host says of an open file, as hostfs reports an entry.
hostfs::Result<hostfs::HostStat> StatOpenFile(int fd);

// Copies the contents, permissions and last-write time of `from` onto `to`, made or replaced;
// with `failIfExists` an existing `to` is ERROR_FILE_EXISTS. A `to` made here and left half
// written is removed again.
hostfs::Status CopyHostFile(const std::string& from, const std::string& to, bool failIfExists);

// The attributes of a DOS device (NUL, COM1, ...) as the system played reports them:
// FILE_ATTRIBUTE_ARCHIVE on NT, FILE_ATTRIBUTE_DEVICE on 9x.
uint32_t DeviceAttributes(const Profile& profile);

// An entry that the machine shows read-only (no write permission bit at all), as its attributes
// say.
bool IsReadOnlyMode(mode_t mode);

}  // namespace machine::win32
