// The Win32 API layer: the fifty bindings and their typed entries, the four start-up flags, and
// the wrappers through which the rest of the program reaches the bound functions, each with its
// 16-bit way for a system without the bridge.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bridge/bridge.h"
#include "bridge/typed_entry.h"
#include "platform/far_ptr.h"
#include "platform/short_string.h"
#include "platform/task.h"
#include "win32api/api_bindings.h"

namespace win32api {

// The longest command line CreateProcess takes, without its terminating zero.
inline constexpr uint32_t kCommandLineLimit = 32767;

class Api {
 public:
  Api(const platform::Task& task, bridge::Bridge& bridge);
  Api(const Api&) = delete;
  Api& operator=(const Api&) = delete;

  // --- start-up ------------------------------------------------------------------------------
  // Points every typed entry at Call32, binds the rows in table order and sets the flags. Runs
  // once, after InitBridge.
  void InitApiBindings();
  bool GetWin32Available() const { return Win32Available; }
  // GetVersionEx on `info` (an OSVERSIONINFO); 0 without calling when the bridge is missing.
  int32_t GetVersionEx32(platform::FarPtr info);

  // --- thin wrappers: the row's typed entry with the row's ProcId ------------------------------
  // The two marked "-1" give -1 (all bits) without calling when their binding failed; the others
  // take Call32's question then, and give 0 if the user goes on.
  int32_t GetEnvironmentVariable32(platform::FarPtr name, platform::FarPtr buffer,
                                   uint32_t size);  // -1
  uint8_t GetDriveType32(platform::FarPtr rootPath);
  uint32_t GlobalMemoryStatus32(platform::FarPtr status);
  uint32_t FindFirstFile32(platform::FarPtr pattern, platform::FarPtr findData);
  int32_t FindNextFile32(uint32_t search, platform::FarPtr findData);
  int32_t FindClose32(uint32_t search);
  int32_t FileTimeToSystemTime32(platform::FarPtr fileTime, platform::FarPtr systemTime);
  int32_t FileTimeToLocalFileTime32(platform::FarPtr fileTime, platform::FarPtr localFileTime);
  int32_t GetCurrentDirectory32(uint32_t length, platform::FarPtr buffer);
  uint32_t GetFileAttributes32(platform::FarPtr name);  // -1
  int32_t CreateProcess32(platform::FarPtr applicationName, platform::FarPtr commandLine,
                          platform::FarPtr processAttributes, platform::FarPtr threadAttributes,
                          uint32_t inheritHandles, uint32_t creationFlags,
                          platform::FarPtr environment, platform::FarPtr currentDirectory,
                          platform::FarPtr startupInfo, platform::FarPtr processInformation);
  int32_t CloseHandle32(uint32_t handle);

  // --- operations with a 16-bit way ------------------------------------------------------------
  // By its own binding: GetShortPathName, else the long path copied, cut to the low 16 bits of
  // `size` characters plus a zero (the buffer holds size + 1 bytes). The length of the long path
  // without the binding.
  int32_t GetShortPathName32(platform::FarPtr longPath, platform::FarPtr shortPath, uint32_t size);
  // The variable's value cut to 255 characters; empty when it is not set or `name` is empty.
  platform::ShortString GetEnvString(const platform::ShortString& name);
  // True when `name` is a directory, whatever its other attributes.
  bool DirectoryExists(platform::FarPtr name);
  // True when `name` is a file or a directory.
  bool FileExists(platform::FarPtr name);
  // \\server\share form: longer than 4 characters, two leading backslashes and a further one
  // from the fourth character on.
  bool IsUncPath(platform::FarPtr name) const;
  static bool IsUncText(std::string_view text);
  // The fourth backslash of a UNC name, which ends its share; npos when there is none.
  static size_t ShareEnd(std::string_view uncText);
  // By its own binding: GetFullPathName's count. Else the DOS expansion (buffer of 80 bytes, or
  // the name's length plus 78 for a UNC name with a share part) and its length; `length` is then
  // not consulted.
  int32_t FullPathName(platform::FarPtr name, uint32_t length, platform::FarPtr buffer);
  // Starts the program of `commandLine` without waiting for it: with the bridge its process
  // identifier, 0 when it cannot start or the line is longer than kCommandLineLimit; without,
  // WinExec's result.
  uint32_t ExecProgram(platform::FarPtr commandLine, uint32_t showCommand);

  // --- state, written once by InitApiBindings, zero when made ------------------------------------
  bool Win32Available = false;
  bool IsWinNT = false;
  bool IsWin95 = false;
  bool IsWin98 = false;
  std::array<bridge::ProcId, ApiBindings.size()> ProcIds{};
  ApiEntries Entries{};

 private:
  // GetEnvironmentVariable of `name` into a fresh block of `blockSize` bytes with `offered` of
  // them offered; sets `value` when the value fitted. The function's count.
  int32_t ReadEnvironmentVariable(platform::FarPtr name, uint32_t blockSize, uint32_t offered,
                                  platform::ShortString& value);
  platform::ShortString GetEnvString16(platform::FarPtr name);
  int32_t FullPathName16(platform::FarPtr name, platform::FarPtr buffer);

  platform::Memory& memory_;
  platform::Cpu& cpu_;
  platform::DataSegment& data_;
  platform::TaskHeap& heap_;
  platform::Kernel16& kernel_;
  platform::Dos16& dos_;
  bridge::Bridge& bridge_;
};

}  // namespace win32api
