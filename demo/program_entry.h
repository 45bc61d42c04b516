// The program's entry as the task runs it, in the start-up order: the bridge, the fifty bindings,
// the terminal's start-up, then the window settings, the report and the loop.
#pragma once

#include "platform/task.h"

namespace demo {

// Ends the program through the loop (CloseTerminal), Call32's question or the window's end.
[[noreturn]] void ProgramEntry(const platform::Task& task);

}  // namespace demo
