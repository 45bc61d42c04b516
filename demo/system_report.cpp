#include <cstddef>
#include <string>

#include "demo/program.h"
#include "platform/win32_records.h"

namespace demo {
namespace {

using platform::MEMORYSTATUS;

// The report's memory lines: label, field, what follows the figure.
struct MemoryLine {
  std::string_view label;
  uint32_t MEMORYSTATUS::*field;
  std::string_view unit;
};
constexpr MemoryLine kMemoryLines[] = {
    {"System memory in use : ", &MEMORYSTATUS::dwMemoryLoad, "%"},
    {"Total physical memory: ", &MEMORYSTATUS::dwTotalPhys, " bytes"},
    {"Free  physical memory: ", &MEMORYSTATUS::dwAvailPhys, " bytes"},
    {"Total page file      : ", &MEMORYSTATUS::dwTotalPageFile, " bytes"},
    {"Free  page file      : ", &MEMORYSTATUS::dwAvailPageFile, " bytes"},
    {"Total virtual memory : ", &MEMORYSTATUS::dwTotalVirtual, " bytes"},
    {"Free  virtual memory : ", &MEMORYSTATUS::dwAvailVirtual, " bytes"},
};

}  // namespace

void Program::ShowSystemReport() {
  platform::Terminal& terminal = task_.terminal;
  terminal.Write("Win32 Init Status = ");
  terminal.WriteBool(api_.GetWin32Available());
  terminal.WriteLn();
  terminal.WriteLn();

  // Only dwLength is set: the other fields keep what they hold, zero unless the call fills them.
  task_.memory.Store<uint32_t>(MemStatus + offsetof(MEMORYSTATUS, dwLength), sizeof(MEMORYSTATUS));
  api_.GlobalMemoryStatus32(MemStatus);
  const MEMORYSTATUS status = task_.memory.Load<MEMORYSTATUS>(MemStatus);
  for (const MemoryLine& line : kMemoryLines) {
    terminal.Write(line.label);
    // Figures of 2 GiB and more are written as the unsigned counts they are.
    terminal.Write(std::to_string(status.*line.field));
    terminal.Write(line.unit);
    terminal.WriteLn();
  }
  terminal.WriteLn();

  for (char letter = 'A'; letter <= 'H'; ++letter) {
    const std::string root{letter, ':', '\\'};
    terminal.Write("Drive " + root.substr(0, 2) + " = ");
    terminal.Write(DriveTypeName(api_.GetDriveType32(task_.data.Literal(root))));
    terminal.Write(" drive");
    terminal.WriteLn();
  }
  terminal.WriteLn();

  terminal.Write("The current directory is: ");
  terminal.Write(pathNames_.CurrentDirectory().View());
  terminal.WriteLn();
  terminal.Write("The current drive is    : ");
  terminal.Write(pathNames_.CurrentDrive().View());
  terminal.WriteLn();
  terminal.Write("\\WIN95 is on this drive : ");
  terminal.WriteBool(api_.FileExists(task_.data.Literal("\\Win95")));
  terminal.WriteLn();
  terminal.Write("Your Windows is in      : ");
  terminal.Write(api_.GetEnvString(platform::ShortString("windir")).View());
  terminal.WriteLn();
  terminal.Write("Your TEMP directory is  : ");
  terminal.Write(api_.GetEnvString(platform::ShortString("temp")).View());
  terminal.WriteLn();
  terminal.WriteLn();
}

}  // namespace demo
