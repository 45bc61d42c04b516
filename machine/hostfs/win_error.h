// Windows error codes as kernel32 reports them through the last error, shared with the DOS
// services, whose error numbers agree for the codes DOS knows (2, 3, 5, 15, 18).
#pragma once

#include <cstdint>

namespace machine::hostfs {

enum WinError : uint32_t {
  ERROR_SUCCESS = 0,
  ERROR_FILE_NOT_FOUND = 2,
  ERROR_PATH_NOT_FOUND = 3,
  ERROR_TOO_MANY_OPEN_FILES = 4,
  ERROR_ACCESS_DENIED = 5,
  ERROR_INVALID_HANDLE = 6,
  ERROR_NOT_ENOUGH_MEMORY = 8,
  ERROR_INVALID_DRIVE = 15,
  ERROR_CURRENT_DIRECTORY = 16,
  ERROR_NOT_SAME_DEVICE = 17,
  ERROR_NO_MORE_FILES = 18,
  ERROR_WRITE_PROTECT = 19,
  ERROR_NOT_READY = 21,
  ERROR_SHARING_VIOLATION = 32,
  ERROR_HANDLE_EOF = 38,
  ERROR_BAD_NETPATH = 53,
  ERROR_FILE_EXISTS = 80,
  ERROR_INVALID_PARAMETER = 87,
  ERROR_DISK_FULL = 112,
  ERROR_INSUFFICIENT_BUFFER = 122,
  ERROR_INVALID_NAME = 123,
  ERROR_DIR_NOT_EMPTY = 145,
  ERROR_BAD_PATHNAME = 161,
  ERROR_ALREADY_EXISTS = 183,
  ERROR_FILENAME_EXCED_RANGE = 206,
  ERROR_DIRECTORY = 267,
  ERROR_CANT_RESOLVE_FILENAME = 1921,
};

// The Windows code for a host errno: ENOENT is ERROR_FILE_NOT_FOUND, ENOTDIR
// ERROR_PATH_NOT_FOUND, EEXIST ERROR_ALREADY_EXISTS (CreateFile's CREATE_NEW wants
// ERROR_FILE_EXISTS instead), anything unknown ERROR_ACCESS_DENIED.
WinError WinErrorFromErrno(int err);

}  // namespace machine::hostfs
