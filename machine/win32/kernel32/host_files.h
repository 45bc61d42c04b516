// Host file operations shared by kernel32's functions, in Windows error codes.
#pragma once

#include <string>

#include "machine/hostfs/attributes.h"
#include "machine/hostfs/result.h"

namespace machine::win32 {

// What the host says of an open file, as hostfs reports an entry.
hostfs::Result<hostfs::HostStat> StatOpenFile(int fd);

// Copies the contents, permissions and last-write time of `from` onto `to`, made or replaced;
// with `failIfExists` an existing `to` is ERROR_FILE_EXISTS. A `to` made here and left half
// written is removed again.
hostfs::Status CopyHostFile(const std::string& from, const std::string& to, bool failIfExists);

// An entry that the machine shows read-only (no write permission bit at all), as its attributes
// say.
bool IsReadOnlyMode(mode_t mode);

}  // namespace machine::win32
