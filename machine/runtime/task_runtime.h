// The runtime's exit-hook chain and program end.
#pragma once

#include "platform/cpu.h"
#include "platform/runtime.h"

namespace machine::runtime {

class TaskRuntime final : public platform::Runtime {
 public:
  explicit TaskRuntime(platform::Cpu& cpu) : cpu_(cpu) {}

  platform::FarProc ExitProc() const override { return exitProc_; }
  void SetExitProc(platform::FarProc hook) override { exitProc_ = hook; }
  // Runs the chain: takes the current hook, clears it, far-calls it, until none is left. A hook
  // that halts in its turn changes the exit code and the chain goes on with the next hook.
  [[noreturn]] void Halt(int exitCode) override;
  int ExitCode() const override { return exitCode_; }

 private:
  platform::Cpu& cpu_;
  platform::FarProc exitProc_;
  int exitCode_ = 0;
  bool inChain_ = false;
};

}  // namespace machine::runtime
