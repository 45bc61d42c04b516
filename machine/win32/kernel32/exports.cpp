#include "machine/win32/kernel32/kernel32.h"

namespace machine::win32 {
namespace {

constexpr Export kExports[] = {
    Row<&SetEnvironmentVariableA>("SetEnvironmentVariableA"),
    Row<&GetEnvironmentVariableA>("GetEnvironmentVariableA"),
    Row<&GetDriveTypeA>("GetDriveTypeA"),
    Row<&GetFileSize>("GetFileSize"),
    Row<&CopyFileA>("CopyFileA"),
    Row<&GetLogicalDriveStringsA>("GetLogicalDriveStringsA"),
    Row<&GlobalMemoryStatus>("GlobalMemoryStatus"),
    Row<&GetTempPathA>("GetTempPathA"),
    Row<&SearchPathA>("SearchPathA"),
    Row<&GetFullPathNameA>("GetFullPathNameA"),
    Row<&FindFirstFileA>("FindFirstFileA"),
    Row<&FindNextFileA>("FindNextFileA"),
    Row<&FindClose>("FindClose"),
    Row<&FileTimeToSystemTime>("FileTimeToSystemTime"),
    Row<&FileTimeToLocalFileTime>("FileTimeToLocalFileTime"),
    Row<&SystemTimeToFileTime>("SystemTimeToFileTime"),
    Row<&LocalFileTimeToFileTime>("LocalFileTimeToFileTime"),
    Row<&GetCurrentDirectoryA>("GetCurrentDirectoryA"),
    Row<&SetCurrentDirectoryA>("SetCurrentDirectoryA"),
    Row<&CreateFileA>("CreateFileA"),
    Row<&MoveFileA>("MoveFileA"),
    Row<&GetLastError>("GetLastError"),
    Row<&CreateDirectoryA>("CreateDirectoryA"),
    Row<&RemoveDirectoryA>("RemoveDirectoryA"),
    Row<&SetFileAttributesA>("SetFileAttributesA"),
    Row<&GetFileAttributesA>("GetFileAttributesA"),
    Row<&DeleteFileA>("DeleteFileA"),
    Row<&SetFilePointer>("SetFilePointer"),
    Row<&SetFileTime>("SetFileTime"),
    Row<&GetFileTime>("GetFileTime"),
    Row<&ReadFile>("ReadFile"),
    Row<&WriteFile>("WriteFile"),
    Row<&FlushFileBuffers>("FlushFileBuffers"),
    Row<&GetCurrentThread>("GetCurrentThread"),
    Row<&GetCurrentProcess>("GetCurrentProcess"),
    Row<&GetCurrentProcessId>("GetCurrentProcessId"),
    Row<&CreateProcessA>("CreateProcessA"),
    Row<&WaitForSingleObject>("WaitForSingleObject"),
    Row<&CloseHandle>("CloseHandle"),
    Row<&GetExitCodeProcess>("GetExitCodeProcess"),
    Row<&GetShortPathNameA>("GetShortPathNameA"),
    Row<&GetVersionExA>("GetVersionExA"),
};

}  // namespace

const ModuleDef& Kernel32() {
  static constexpr ModuleDef kModule{"kernel32", kExports};
  return kModule;
}

}  // namespace machine::win32
