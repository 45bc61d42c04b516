// Boots the machine with the launcher's settings and runs the program on it as its one task.
#pragma once

#include "launcher/command_line.h"

namespace launcher {

inline constexpr int kBadOptionExitCode = 2;

// The task's exit code; kBadOptionExitCode when the trace file or the front end asked for cannot
// be had, the machine's fault code when the machine cannot be set up. Messages go to standard
// error.
int BootAndRun(const LaunchOptions& options);

// Writes "reda: `message`" and the hint to --help to standard error; gives kBadOptionExitCode.
int ReportBadOption(const std::string& message);

}  // namespace launcher
