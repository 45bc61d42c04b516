// The runtime's exit-hook chain and program end.
#pragma once

#include "platform/far_ptr.h"

namespace platform {

class Runtime {
 public:
  virtual ~Runtime() = default;
  // The one program-wide current exit hook (nil when none). At program end the runtime takes
  // it, clears it and far-calls it, again and again until none is left; a hook that saved its
  // predecessor re-installs it first thing.
  virtual FarProc ExitProc() const = 0;
  virtual void SetExitProc(FarProc hook) = 0;
  // Ends the program with `exitCode`: runs the exit-hook chain, then leaves the task.
  [[noreturn]] virtual void Halt(int exitCode) = 0;
  // The code the program is ending with; valid while the exit hooks run.
  virtual int ExitCode() const = 0;
};

}  // namespace platform
