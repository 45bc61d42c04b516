// The demonstration program's body: the terminal window's settings, the one-time system report
// and the interactive loop of file listings and program starts.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "paths/file_search.h"
#include "paths/path_names.h"
#include "platform/far_ptr.h"
#include "platform/task.h"
#include "win32api/api.h"

namespace demo {

// InputLine's size: a line of up to 259 characters and its zero.
inline constexpr uint32_t kInputLineSize = 260;

inline constexpr std::string_view kWindowTitle = " Sample Win32 API Program: by Korvath";

// Indexed by the low 8 bits of GetDriveType32's result.
inline constexpr std::array<std::string_view, 7> DriveTypeNames{
    "Unknown", "Invalid", "Removeable", "Fixed", "Network", "CDROM", "Ram"};
// The name of a drive type code; one beyond the table is written "Unknown".
constexpr std::string_view DriveTypeName(uint8_t type) {
  return type < DriveTypeNames.size() ? DriveTypeNames[type] : DriveTypeNames[0];
}

class Program {
 public:
  Program(const platform::Task& task, win32api::Api& api, paths::PathNames& pathNames,
          paths::FileSearch& fileSearch);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The window's position, buffer, size and caption; before anything is written.
  void WriteTerminalSettings();
  void ShowSystemReport();
  // Asks for a file specification and lists it, then for a program and starts it, until the
  // user ends the program; ends it through CloseTerminal.
  [[noreturn]] void RunInteractiveLoop();
  // The listing line of the FindRec at `f`, which stays unchanged.
  void ShowEntry(platform::FarPtr f);

  // --- state, in the task's data segment, zero when made ---------------------------------------
  platform::FarPtr MemStatus;  // MEMORYSTATUS
  platform::FarPtr InputLine;  // 260 bytes: the line last typed, zero-terminated
  platform::FarPtr MatchRec;   // FindRec

 private:
  // A typed line into InputLine: at most 259 characters, the rest of the line dropped.
  void ReadInputLine();
  // The whole of InputLine compared with `text`, with case.
  bool InputLineIs(std::string_view text) const;

  platform::Task task_;
  win32api::Api& api_;
  paths::PathNames& pathNames_;
  paths::FileSearch& fileSearch_;
};

}  // namespace demo
