#include "machine/runtime/task_runtime.h"

#include "platform/fault.h"

namespace machine::runtime {
namespace {

// Thrown by a Halt inside an exit hook, back to the chain that called the hook.
struct HaltInHook {};

}  // namespace

void TaskRuntime::Halt(int exitCode) {
  exitCode_ = exitCode;
  if (inChain_) throw HaltInHook{};
  inChain_ = true;
  while (!exitProc_.IsNil()) {
    const platform::FarProc hook = exitProc_;
    exitProc_ = platform::FarProc();
    const uint16_t sp = cpu_.SP();
    try {
      cpu_.FarCall(hook, 0);
    } catch (const HaltInHook&) {
      cpu_.SetSP(sp);
    }
  }
  inChain_ = false;
  throw platform::TaskEnded{exitCode_};
}

}  // namespace machine::runtime
