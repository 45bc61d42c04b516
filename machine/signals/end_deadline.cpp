#include "machine/signals/end_deadline.h"

#include <unistd.h>

#include <csignal>

#include "machine/signals/fatal_actions.h"
#include "machine/signals/fatal_signals.h"

namespace machine::signals {
namespace {

// A process has one set of signal dispositions, so this is the armed deadline's.
timer_t gTimer;
volatile sig_atomic_t gArmed = 0, gCounting = 0;
struct sigaction gPrevious;

constexpr int kEndedByRequest = 255;

void SetTimer(std::chrono::nanoseconds after) {
  itimerspec spec{};
  spec.it_value.tv_sec = static_cast<time_t>(after.count() / 1'000'000'000);
  spec.it_value.tv_nsec = static_cast<long>(after.count() % 1'000'000'000);
  timer_settime(gTimer, 0, &spec, nullptr);
}

void OnDeadline(int sig, siginfo_t* info, void*) {
  RunFatalActions();
  if (info->si_code == SI_TIMER) _exit(kEndedByRequest);
  // Sent from outside: the signal's own end, as for the other fatal signals.
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

void EndDeadline::Arm() {
  if (gArmed) return;
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = DeadlineSignal();
  event._sigev_un._tid = gettid();
  if (timer_create(CLOCK_MONOTONIC, &event, &gTimer) != 0) return;
  struct sigaction action = {};
  action.sa_sigaction = OnDeadline;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (const int sig : FatalSignals()) sigaddset(&action.sa_mask, sig);  // the actions run once
  sigaction(DeadlineSignal(), &action, &gPrevious);
  gCounting = 0;
  gArmed = 1;
}

void EndDeadline::Disarm() {
  if (!gArmed) return;
  gArmed = 0;
  timer_delete(gTimer);
  sigaction(DeadlineSignal(), &gPrevious, nullptr);
}

void EndDeadline::Start() {
  if (!gArmed || gCounting) return;
  gCounting = 1;
  SetTimer(kGrace);
}

void EndDeadline::StandDown() {
  if (!gArmed) return;
  gCounting = 0;
  SetTimer({});
}

}  // namespace machine::signals
