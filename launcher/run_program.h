// The demonstration program run as the machine's one task in a terminal window: the window
// answers USER's message boxes and hosts the consoles of started programs.
#pragma once

#include "machine/machine.h"
#include "machine/terminal/window/terminal_window.h"

namespace launcher {

// The task's exit code (Machine::kFaultExitCode for a machine fault).
int RunProgram(machine::Machine& machine, machine::terminal::TerminalWindow& terminal);

}  // namespace launcher
