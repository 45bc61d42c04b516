#include "tests/support/scripted_session.h"

#include <memory>

#include "launcher/run_program.h"

namespace test_support {

ScriptedSession::ScriptedSession(machine::MachineConfig config, ScriptedFrontEnd::Script script,
                                 std::string moduleFileName)
    : machine_(std::move(config)),
      front_(new ScriptedFrontEnd(std::move(script))),
      window_(machine_.cpu(), machine_.runtime(),
              std::unique_ptr<machine::terminal::FrontEnd>(front_), std::move(moduleFileName)) {}

int ScriptedSession::Run() {
  return launcher::RunProgram(machine_, window_);
}

}  // namespace test_support
