#include "tests/support/scripted_session.h"

#include <memory>

#include "demo/program_entry.h"

namespace test_support {

ScriptedSession::ScriptedSession(machine::MachineConfig config, ScriptedFrontEnd::Script script,
                                 std::string moduleFileName)
    : machine_(std::move(config)),
      front_(new ScriptedFrontEnd(std::move(script))),
      window_(machine_.cpu(), machine_.runtime(),
              std::unique_ptr<machine::terminal::FrontEnd>(front_), std::move(moduleFileName)) {
  // Wired as launcher::BootAndRun wires the window into the machine.
  machine_.user().SetDialogHost(&window_.Dialogs());
  machine_.win32().launcher.SetConsoleHost(window_.Consoles());
}

int ScriptedSession::Run() {
  const platform::Task task = machine_.TaskWith(window_);
  return machine_.RunTask([&] { demo::ProgramEntry(task); }, [&] { window_.SendHeldOutput(); });
}

}  // namespace test_support
