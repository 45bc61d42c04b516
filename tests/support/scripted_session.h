// The whole program run in-process as the launcher boots it, with a scripted front end in place
// of the user: its lines and message-box answers come from the script, its program starts are
// recorded, never run.
#pragma once

#include <string>

#include "machine/machine.h"
#include "machine/terminal/window/terminal_window.h"
#include "tests/support/scripted_front_end.h"

namespace test_support {

class ScriptedSession {
 public:
  ScriptedSession(machine::MachineConfig config, ScriptedFrontEnd::Script script,
                  std::string moduleFileName = "C:\\REDA.EXE");
  ScriptedSession(const ScriptedSession&) = delete;
  ScriptedSession& operator=(const ScriptedSession&) = delete;

  // Runs the program to its end; its exit code (Machine::kFaultExitCode for a machine fault).
  int Run();

  machine::Machine& machine() { return machine_; }
  ScriptedFrontEnd& front() { return *front_; }

 private:
  machine::Machine machine_;
  ScriptedFrontEnd* front_;  // owned by the window
  machine::terminal::TerminalWindow window_;
};

}  // namespace test_support
