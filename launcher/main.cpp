// reda: boots the emulated machine with the launcher's settings, then runs the demonstration
// program as its one task and ends with the task's exit code.
#include <cstdio>
#include <string>
#include <vector>

#include "launcher/boot.h"
#include "launcher/command_line.h"
#include "launcher/standard_streams.h"
#include "machine/machine.h"

int main(int argc, char** argv) {
  // Before anything opens a descriptor that could land on 0, 1 or 2.
  if (!launcher::OpenClosedStandardStreams()) {
    std::fputs("reda: a standard stream is closed and /dev/null cannot be opened\n", stderr);
    return machine::Machine::kFaultExitCode;
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  const launcher::CommandLine line = launcher::ParseCommandLine(args);
  switch (line.action) {
    case launcher::CommandLine::Action::Help:
      std::fputs(launcher::UsageText().c_str(), stdout);
      return 0;
    case launcher::CommandLine::Action::Version:
      std::printf("reda %s\n", REDA_VERSION);
      return 0;
    case launcher::CommandLine::Action::Error:
      return launcher::ReportBadOption(line.error);
    case launcher::CommandLine::Action::Run:
      break;
  }
  return launcher::BootAndRun(line.options);
}
