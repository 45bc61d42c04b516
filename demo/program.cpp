#include "demo/program.h"

#include <cstring>

#include "platform/win32_records.h"

namespace demo {

Program::Program(const platform::Task& task, win32api::Api& api, paths::PathNames& pathNames,
                 paths::FileSearch& fileSearch)
    : MemStatus(task.data.Reserve(sizeof(platform::MEMORYSTATUS))),
      InputLine(task.data.Reserve(kInputLineSize)),
      MatchRec(task.data.Reserve(sizeof(paths::FindRec))),
      task_(task),
      api_(api),
      pathNames_(pathNames),
      fileSearch_(fileSearch) {}

void Program::WriteTerminalSettings() {
  platform::Terminal& terminal = task_.terminal;
  terminal.TermWindowPos = {1, 1};
  terminal.TermBufferSize = {120, 250};
  terminal.TermWindowSize = {700, 550};
  static_assert(kWindowTitle.size() < sizeof(platform::Terminal::TermTitle));
  std::memcpy(terminal.TermTitle, kWindowTitle.data(), kWindowTitle.size());
  terminal.TermTitle[kWindowTitle.size()] = '\0';
}

}  // namespace demo
