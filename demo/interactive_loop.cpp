#include <string>

#include "demo/listing_line.h"
#include "demo/program.h"
#include "platform/dos_records.h"
#include "platform/win32_records.h"

namespace demo {

void Program::ReadInputLine() {
  const std::string line = task_.terminal.ReadLine(kInputLineSize - 1);
  task_.memory.WriteString(InputLine, std::string_view(line).substr(0, kInputLineSize - 1));
}

bool Program::InputLineIs(std::string_view text) const {
  return task_.memory.ReadString(InputLine) == text;
}

void Program::RunInteractiveLoop() {
  platform::Terminal& terminal = task_.terminal;
  for (;;) {
    terminal.Write("Enter a File Spec: ");
    ReadInputLine();
    if (InputLineIs("q")) terminal.CloseTerminal();
    fileSearch_.ForEachFile(InputLine, platform::faAnyFile, MatchRec,
                            [this](platform::FarPtr f) { ShowEntry(f); });
    terminal.WriteLn();

    terminal.Write("Enter a Program name: ");
    ReadInputLine();
    if (InputLineIs("q") || InputLineIs("")) terminal.CloseTerminal();
    api_.ExecProgram(InputLine, platform::SW_SHOWNORMAL);
  }
}

void Program::ShowEntry(platform::FarPtr f) {
  WriteListingLine(task_.terminal, task_.memory.Load<paths::FindRec>(f));
}

}  // namespace demo
