// The one owner of the fatal signals (FatalSignals): a single handler runs the actions
// registered here, always in the order of FatalStep, then ends the process by the signal's own
// default action. The end deadline runs the same actions before it ends the process itself.
// So the host terminal, the held output and the relay trace are all put right however the
// process goes, whichever of them is in use.
#pragma once

#include <cstddef>

namespace machine::signals {

// What is put right, in the order it runs: the terminal first, so that the text after it is
// not drawn over a full-screen window.
enum class FatalStep { GiveBackTerminal, WriteHeldOutput, WriteRelayTrace };
inline constexpr size_t kFatalSteps = 3;

// One registration of an action for its step, held for the object's life. The action must be
// async-signal-safe. While any is held the fatal signals are caught; once the last goes their
// handlers are put back as they were. A step registered again (a nested owner) runs the action
// of its latest registration, once.
class FatalAction {
 public:
  FatalAction(FatalStep step, void (*action)());
  ~FatalAction();
  FatalAction(const FatalAction&) = delete;
  FatalAction& operator=(const FatalAction&) = delete;

 private:
  FatalStep step_;
  void (*previous_)();  // the step's action before this registration
};

// Runs the registered actions, in order. Async-signal-safe.
void RunFatalActions();

}  // namespace machine::signals
