#include "machine/win32/process/console_host.h"

#include <unistd.h>

namespace machine::win32 {

ConsoleStart StandardErrorConsole::Start(SpawnRequest program, std::string_view) {
  program.outputFd = STDERR_FILENO;
  const Spawned spawned = SpawnProgram(program);
  return ConsoleStart{spawned.pid, spawned.error, std::nullopt, nullptr};
}

}  // namespace machine::win32
