// A console host that records each start instead of running it: the program counts as started
// (a made-up pid) and as ended at once with a fixed exit code. No host process is ever made, so
// a test or fuzz target may start whatever its input names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/win32/process/console_host.h"

namespace test_support {

class RecordingConsoles final : public machine::win32::ConsoleHost {
 public:
  static constexpr pid_t kPid = 4242;
  static constexpr uint32_t kExitCode = 7;

  struct Recorded {
    std::string program;
    std::vector<std::string> arguments;
    std::string directory;
    std::string commandLine;
  };

  machine::win32::ConsoleStart Start(machine::win32::SpawnRequest program,
                                     std::string_view commandLine) override {
    starts.push_back(
        {program.program, program.arguments, program.directory, std::string(commandLine)});
    return machine::win32::ConsoleStart{kPid, 0, kExitCode, nullptr};
  }

  std::vector<Recorded> starts;
};

}  // namespace test_support
