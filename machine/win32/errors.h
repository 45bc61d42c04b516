// The last-error codes of the 32-bit functions: the file system's shared list, and the codes
// only the 32-bit modules give.
#pragma once

#include <cstdint>

#include "machine/hostfs/win_error.h"

namespace machine::win32 {

// The shared list.
using hostfs::ERROR_ACCESS_DENIED;
using hostfs::ERROR_ALREADY_EXISTS;
using hostfs::ERROR_BAD_NETPATH;
using hostfs::ERROR_BAD_PATHNAME;
using hostfs::ERROR_CANT_RESOLVE_FILENAME;
using hostfs::ERROR_CURRENT_DIRECTORY;
using hostfs::ERROR_DIR_NOT_EMPTY;
using hostfs::ERROR_DIRECTORY;
using hostfs::ERROR_DISK_FULL;
using hostfs::ERROR_FILE_EXISTS;
using hostfs::ERROR_FILE_NOT_FOUND;
using hostfs::ERROR_FILENAME_EXCED_RANGE;
using hostfs::ERROR_HANDLE_EOF;
using hostfs::ERROR_INSUFFICIENT_BUFFER;
using hostfs::ERROR_INVALID_DRIVE;
using hostfs::ERROR_INVALID_HANDLE;
using hostfs::ERROR_INVALID_NAME;
using hostfs::ERROR_INVALID_PARAMETER;
using hostfs::ERROR_NO_MORE_FILES;
using hostfs::ERROR_NOT_ENOUGH_MEMORY;
using hostfs::ERROR_NOT_READY;
using hostfs::ERROR_NOT_SAME_DEVICE;
using hostfs::ERROR_PATH_NOT_FOUND;
using hostfs::ERROR_SHARING_VIOLATION;
using hostfs::ERROR_SUCCESS;
using hostfs::ERROR_TOO_MANY_OPEN_FILES;
using hostfs::ERROR_WRITE_PROTECT;
using hostfs::WinError;

inline constexpr WinError ERROR_BAD_FORMAT = static_cast<WinError>(11);
inline constexpr WinError ERROR_NEGATIVE_SEEK = static_cast<WinError>(131);
inline constexpr WinError ERROR_BAD_EXE_FORMAT = static_cast<WinError>(193);
inline constexpr WinError ERROR_ENVVAR_NOT_FOUND = static_cast<WinError>(203);
inline constexpr WinError ERROR_NOACCESS = static_cast<WinError>(998);
inline constexpr WinError ERROR_POSSIBLE_DEADLOCK = static_cast<WinError>(1131);
inline constexpr WinError ERROR_NO_ASSOCIATION = static_cast<WinError>(1155);
inline constexpr WinError ERROR_INVALID_WINDOW_HANDLE = static_cast<WinError>(1400);
inline constexpr WinError ERROR_INVALID_USER_BUFFER = static_cast<WinError>(1784);

}  // namespace machine::win32
