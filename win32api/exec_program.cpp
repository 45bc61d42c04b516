/*
 * Launches a program, either by handing the line to WinExec or by filling a STARTUPINFO for
 * CreateProcess and returning the identifier from the PROCESS_INFORMATION it gives back. Both
 * records live in the stack frame, while the copy of the command line is a heap block held only
 * for the call.
 */
#include <algorithm>
#include <string>

#include "platform/heap.h"
#include "platform/stack_frame.h"
#include "platform/win32_records.h"
#include "win32api/api.h"

namespace win32api {
namespace {

constexpr uint32_t kCommandLineBlock = 512;

}  // namespace

uint32_t Api::ExecProgram(platform::FarPtr commandLine, uint32_t showCommand) {
  const auto show = static_cast<uint16_t>(showCommand);
  if (!Win32Available) return kernel_.WinExec(commandLine, show);

  const std::string line = memory_.ReadString(commandLine);
  if (line.size() > kCommandLineLimit) return 0;

  platform::StackFrame frame(cpu_);
  const platform::FarPtr startupInfo = frame.Local(sizeof(platform::STARTUPINFO));
  const platform::FarPtr processInfo = frame.Local(sizeof(platform::PROCESS_INFORMATION));
  platform::STARTUPINFO startup{};
  startup.cb = sizeof(platform::STARTUPINFO);
  // Without this flag CreateProcess ignores wShowWindow.
  startup.dwFlags = platform::STARTF_USESHOWWINDOW;
  startup.wShowWindow = show;
  memory_.Store(startupInfo, startup);

  int32_t started;
  {
    // CreateProcess may write into its command line, so it works on a copy of the whole line.
    const platform::HeapBlock copy(
        heap_, std::max<uint32_t>(kCommandLineBlock, static_cast<uint32_t>(line.size()) + 1));
    // The block has room for the zero: a line of 600 characters gets 601 bytes, one of 20 gets
    // 512.
    memory_.WriteString(copy.Ptr(), line);
    const platform::FarPtr none;
    started = CreateProcess32(none, copy.Ptr(), none, none, 0, platform::NORMAL_PRIORITY_CLASS,
                              none, none, startupInfo, processInfo);
  }
  if (started == 0) return 0;
  const auto process = memory_.Load<platform::PROCESS_INFORMATION>(processInfo);
  // Only the identifier goes back to the caller, so both handles are closed here; that does not
  // end the process.
  CloseHandle32(process.hProcess);
  CloseHandle32(process.hThread);
  return process.dwProcessId;
}

}  // namespace win32api
