#include "machine/terminal/curses/host_terminal_guard.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

#include "machine/signals/fatal_signals.h"

namespace machine::terminal {
namespace {

// What the signal handler needs, in storage it can reach without allocating.
struct Saved {
  int ttyFd = -1;
  bool haveSettings = false;
  termios settings{};
  char reset[512]{};
  size_t resetLength = 0;
  int heldStderr = -1;  // the file standard error goes to meanwhile
  int realStderr = -1;  // a copy of standard error as it was
};
Saved gSaved;

// Async-signal-safe: only write, read, lseek, dup2, close and tcsetattr.
void ReleaseStderr() {
  if (gSaved.heldStderr < 0) return;
  dup2(gSaved.realStderr, STDERR_FILENO);
  char buffer[4096];
  if (lseek(gSaved.heldStderr, 0, SEEK_SET) == 0) {
    ssize_t n;
    while ((n = read(gSaved.heldStderr, buffer, sizeof buffer)) > 0) {
      signals::WriteAllSignalSafe(STDERR_FILENO, buffer, static_cast<size_t>(n));
    }
  }
  close(gSaved.heldStderr);
  close(gSaved.realStderr);
  gSaved.heldStderr = gSaved.realStderr = -1;
}

void PutSettingsBack() {
  if (gSaved.haveSettings) tcsetattr(gSaved.ttyFd, TCSANOW, &gSaved.settings);
}

void HoldStderr() {
  if (!isatty(STDERR_FILENO)) return;
  const int held = memfd_create("held standard error", MFD_CLOEXEC);
  if (held < 0) return;
  gSaved.realStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (gSaved.realStderr < 0) {
    close(held);
    return;
  }
  gSaved.heldStderr = held;
  dup2(held, STDERR_FILENO);
}

}  // namespace

HostTerminalGuard::HostTerminalGuard(int ttyFd)
    : giveBack_(signals::FatalStep::GiveBackTerminal, GiveBackNow) {
  gSaved = Saved{};
  gSaved.ttyFd = ttyFd;
  gSaved.haveSettings = tcgetattr(ttyFd, &gSaved.settings) == 0;
  HoldStderr();
}

HostTerminalGuard::~HostTerminalGuard() {
  Restore();
  gSaved = Saved{};
}

void HostTerminalGuard::SetResetSequence(std::string_view sequence) {
  gSaved.resetLength = std::min(sequence.size(), sizeof gSaved.reset);
  std::copy_n(sequence.data(), gSaved.resetLength, gSaved.reset);
}

void HostTerminalGuard::GiveBackNow() {
  signals::WriteAllSignalSafe(gSaved.ttyFd, gSaved.reset, gSaved.resetLength);
  PutSettingsBack();
  ReleaseStderr();
}

void HostTerminalGuard::Restore() {
  PutSettingsBack();
  ReleaseStderr();
}

}  // namespace machine::terminal
