// kernel32's functions, as its export table lists them.
#pragma once

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "machine/hostfs/win_error.h"
#include "machine/win32/env.h"

namespace machine::win32 {

// SECURITY_ATTRIBUTES (nLength, lpSecurityDescriptor, bInheritHandle): checked where given, not
// kept, for the host has no such thing.
inline constexpr uint32_t kSecurityAttributesSize = 12;

// Fails with the Windows error of the host's errno, giving `result`.
inline uint32_t FailErrno(Env& env, uint32_t result = 0) {
  return env.Fail(hostfs::WinErrorFromErrno(errno), result);
}

// A path argument. A null pointer is the empty name, as NT's conversion of an ANSI name gives
// it; the functions then fail as for "" (ERROR_PATH_NOT_FOUND), not with ERROR_NOACCESS.
inline std::optional<std::string> ReadPathArg(Env& env, Str name) {
  if (name.IsNull()) return std::string();
  return env.ReadString(name);
}

// Environment, system and memory.
uint32_t SetEnvironmentVariableA(Env& env, Str name, Str value);
uint32_t GetEnvironmentVariableA(Env& env, Str name, Ptr buffer, uint32_t size);
uint32_t GlobalMemoryStatus(Env& env, Ptr status);
uint32_t GetLastError(Env& env);
uint32_t GetVersionExA(Env& env, Ptr info);

// Drives, directories and path forms.
uint32_t GetDriveTypeA(Env& env, Str rootPath);
uint32_t GetLogicalDriveStringsA(Env& env, uint32_t length, Ptr buffer);
uint32_t GetTempPathA(Env& env, uint32_t length, Ptr buffer);
uint32_t SearchPathA(Env& env, Str path, Str fileName, Str extension, uint32_t length, Ptr buffer,
                     Ptr filePart);
uint32_t GetFullPathNameA(Env& env, Str fileName, uint32_t length, Ptr buffer, Ptr filePart);
uint32_t GetShortPathNameA(Env& env, Str longPath, Ptr buffer, uint32_t length);
uint32_t GetCurrentDirectoryA(Env& env, uint32_t length, Ptr buffer);
uint32_t SetCurrentDirectoryA(Env& env, Str path);

// Entries: search, attributes, copy, move, delete, folders.
uint32_t FindFirstFileA(Env& env, Str fileName, Ptr findData);
uint32_t FindNextFileA(Env& env, uint32_t find, Ptr findData);
uint32_t FindClose(Env& env, uint32_t find);
uint32_t GetFileAttributesA(Env& env, Str name);
uint32_t SetFileAttributesA(Env& env, Str name, uint32_t attributes);
uint32_t CopyFileA(Env& env, Str existing, Str newName, uint32_t failIfExists);
uint32_t MoveFileA(Env& env, Str existing, Str newName);
uint32_t DeleteFileA(Env& env, Str name);
uint32_t CreateDirectoryA(Env& env, Str path, Ptr security);
uint32_t RemoveDirectoryA(Env& env, Str path);

// Open files.
uint32_t CreateFileA(Env& env, Str name, uint32_t access, uint32_t share, Ptr security,
                     uint32_t disposition, uint32_t flags, uint32_t templateFile);
uint32_t ReadFile(Env& env, uint32_t file, Ptr buffer, uint32_t count, Ptr read, Ptr overlapped);
uint32_t WriteFile(Env& env, uint32_t file, Ptr buffer, uint32_t count, Ptr written,
                   Ptr overlapped);
uint32_t SetFilePointer(Env& env, uint32_t file, uint32_t distance, Ptr distanceHigh,
                        uint32_t method);
uint32_t FlushFileBuffers(Env& env, uint32_t file);
uint32_t GetFileSize(Env& env, uint32_t file, Ptr sizeHigh);
uint32_t GetFileTime(Env& env, uint32_t file, Ptr creation, Ptr lastAccess, Ptr lastWrite);
uint32_t SetFileTime(Env& env, uint32_t file, Ptr creation, Ptr lastAccess, Ptr lastWrite);

// Times.
uint32_t FileTimeToSystemTime(Env& env, Ptr fileTime, Ptr systemTime);
uint32_t FileTimeToLocalFileTime(Env& env, Ptr fileTime, Ptr localFileTime);
uint32_t SystemTimeToFileTime(Env& env, Ptr systemTime, Ptr fileTime);
uint32_t LocalFileTimeToFileTime(Env& env, Ptr localFileTime, Ptr fileTime);

// Processes, threads and handles.
uint32_t GetCurrentThread(Env& env);
uint32_t GetCurrentProcess(Env& env);
uint32_t GetCurrentProcessId(Env& env);
uint32_t CreateProcessA(Env& env, Str application, Str commandLine, Ptr processAttributes,
                        Ptr threadAttributes, uint32_t inheritHandles, uint32_t creationFlags,
                        Ptr environment, Str currentDirectory, Ptr startupInfo,
                        Ptr processInformation);
uint32_t WaitForSingleObject(Env& env, uint32_t handle, uint32_t milliseconds);
uint32_t GetExitCodeProcess(Env& env, uint32_t process, Ptr exitCode);
uint32_t CloseHandle(Env& env, uint32_t handle);

const ModuleDef& Kernel32();

}  // namespace machine::win32
