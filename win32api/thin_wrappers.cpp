// The wrappers that hand their arguments straight to a typed entry with its row's ProcId.
#include "platform/win32_records.h"
#include "win32api/api.h"

namespace win32api {

int32_t Api::GetEnvironmentVariable32(platform::FarPtr name, platform::FarPtr buffer,
                                      uint32_t size) {
  const bridge::ProcId id = ProcIds[row::GetEnvironmentVariable];
  // A negative id means there is no procedure to call, so the entry is skipped and buffer stays
  // untouched. The -1 stands apart from 0, which Win32 returns when the variable is not found.
  if (id < 0) return -1;
  return static_cast<int32_t>(Entries.GetEnvironmentVariable(cpu_, name, buffer, size, id));
}

uint8_t Api::GetDriveType32(platform::FarPtr rootPath) {
  // The cast keeps only the low 8 bits, which is enough because Win32 drive types run from 0 to 6.
  return static_cast<uint8_t>(Entries.GetDriveType(cpu_, rootPath, ProcIds[row::GetDriveType]));
}

uint32_t Api::GlobalMemoryStatus32(platform::FarPtr status) {
  return Entries.GlobalMemoryStatus(cpu_, status, ProcIds[row::GlobalMemoryStatus]);
}

// The returned search handle is what FindNextFile32 and FindClose32 take. Win32 signals failure
// here with 0xFFFFFFFF, not 0, so callers must not test for zero.
uint32_t Api::FindFirstFile32(platform::FarPtr pattern, platform::FarPtr findData) {
  return Entries.FindFirstFile(cpu_, pattern, findData, ProcIds[row::FindFirstFile]);
}

int32_t Api::FindNextFile32(uint32_t search, platform::FarPtr findData) {
  return static_cast<int32_t>(
      Entries.FindNextFile(cpu_, search, findData, ProcIds[row::FindNextFile]));
}

// Ends a search begun by FindFirstFile32; Win32 search handles must be closed this way and not
// through CloseHandle32.
int32_t Api::FindClose32(uint32_t search) {
  return static_cast<int32_t>(Entries.FindClose(cpu_, search, ProcIds[row::FindClose]));
}

int32_t Api::FileTimeToSystemTime32(platform::FarPtr fileTime, platform::FarPtr systemTime) {
  return static_cast<int32_t>(
      Entries.FileTimeToSystemTime(cpu_, fileTime, systemTime, ProcIds[row::FileTimeToSystemTime]));
}

int32_t Api::FileTimeToLocalFileTime32(platform::FarPtr fileTime, platform::FarPtr localFileTime) {
  return static_cast<int32_t>(Entries.FileTimeToLocalFileTime(
      cpu_, fileTime, localFileTime, ProcIds[row::FileTimeToLocalFileTime]));
}

// The length comes before the buffer, the reverse of GetEnvironmentVariable32. In Win32 a result
// larger than length is the size needed, not a count of characters written.
int32_t Api::GetCurrentDirectory32(uint32_t length, platform::FarPtr buffer) {
  return static_cast<int32_t>(
      Entries.GetCurrentDirectory(cpu_, length, buffer, ProcIds[row::GetCurrentDirectory]));
}

uint32_t Api::GetFileAttributes32(platform::FarPtr name) {
  const bridge::ProcId id = ProcIds[row::GetFileAttributes];
  // Uses the Win32 failure value, since 0 could be read as a valid set of attribute bits.
  if (id < 0) return platform::INVALID_FILE_ATTRIBUTES;
  return Entries.GetFileAttributes(cpu_, name, id);
}

// On success Win32 fills processInformation with a process handle and a thread handle, and the
// caller must release both, each with its own CloseHandle32 call.
int32_t Api::CreateProcess32(platform::FarPtr applicationName, platform::FarPtr commandLine,
                             platform::FarPtr processAttributes, platform::FarPtr threadAttributes,
                             uint32_t inheritHandles, uint32_t creationFlags,
                             platform::FarPtr environment, platform::FarPtr currentDirectory,
                             platform::FarPtr startupInfo, platform::FarPtr processInformation) {
  return static_cast<int32_t>(
      Entries.CreateProcess(cpu_, applicationName, commandLine, processAttributes, threadAttributes,
                            inheritHandles, creationFlags, environment, currentDirectory,
                            startupInfo, processInformation, ProcIds[row::CreateProcess]));
}

int32_t Api::CloseHandle32(uint32_t handle) {
  return static_cast<int32_t>(Entries.CloseHandle(cpu_, handle, ProcIds[row::CloseHandle]));
}

}  // namespace win32api
