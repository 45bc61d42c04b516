#include "demo/program_entry.h"

#include "bridge/bridge.h"
#include "demo/program.h"
#include "paths/file_search.h"
#include "paths/path_names.h"
#include "win32api/api.h"

namespace demo {

void ProgramEntry(const platform::Task& task) {
  bridge::Bridge bridge(task);
  bridge.InitBridge();
  win32api::Api api(task, bridge);
  api.InitApiBindings();
  task.terminal.InitTerminal();

  paths::PathNames pathNames(task, api);
  paths::FileSearch fileSearch(task, api);
  Program program(task, api, pathNames, fileSearch);
  program.WriteTerminalSettings();
  program.ShowSystemReport();
  program.RunInteractiveLoop();
}

}  // namespace demo
