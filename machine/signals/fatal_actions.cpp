#include "machine/signals/fatal_actions.h"

#include <atomic>
#include <csignal>
#include <mutex>

#include "machine/signals/fatal_signals.h"

namespace machine::signals {
namespace {

// A process has one set of signal dispositions, so one table.
std::atomic<void (*)()> gActions[kFatalSteps];
std::mutex gRegistering;
size_t gRegistrations = 0;
struct sigaction gPrevious[_NSIG];  // by signal number

void OnFatalSignal(int sig) {
  RunFatalActions();
  signal(sig, SIG_DFL);
  raise(sig);  // delivered once the handler returns, with the default action
}

void CatchFatalSignals() {
  struct sigaction action = {};
  action.sa_handler = OnFatalSignal;
  // A second fatal signal, or the deadline's, waits: the actions run once.
  sigemptyset(&action.sa_mask);
  for (const int sig : FatalSignals()) sigaddset(&action.sa_mask, sig);
  sigaddset(&action.sa_mask, DeadlineSignal());
  for (const int sig : FatalSignals()) sigaction(sig, &action, &gPrevious[sig]);
}

void PutBackFatalSignals() {
  for (const int sig : FatalSignals()) sigaction(sig, &gPrevious[sig], nullptr);
}

}  // namespace

FatalAction::FatalAction(FatalStep step, void (*action)()) : step_(step) {
  const std::lock_guard lock(gRegistering);
  previous_ = gActions[static_cast<size_t>(step)].exchange(action);
  if (gRegistrations++ == 0) CatchFatalSignals();
}

FatalAction::~FatalAction() {
  const std::lock_guard lock(gRegistering);
  gActions[static_cast<size_t>(step_)].store(previous_);
  if (--gRegistrations == 0) PutBackFatalSignals();
}

void RunFatalActions() {
  const int savedErrno = errno;
  for (const auto& slot : gActions) {
    if (void (*const action)() = slot.load()) action();
  }
  errno = savedErrno;
}

}  // namespace machine::signals
