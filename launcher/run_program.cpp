#include "launcher/run_program.h"

#include "demo/program_entry.h"

namespace launcher {

int RunProgram(machine::Machine& machine, machine::terminal::TerminalWindow& terminal) {
  machine.user().SetDialogHost(&terminal.Dialogs());
  machine.win32().launcher.SetConsoleHost(terminal.Consoles());
  const platform::Task task = machine.TaskWith(terminal);
  return machine.RunTask([&] { demo::ProgramEntry(task); }, [&] { terminal.SendHeldOutput(); });
}

}  // namespace launcher
