#include "machine/terminal/end_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace machine::terminal {
namespace {

// The handlers' state: a process has one set of signal dispositions, so it is the armed watch's.
volatile sig_atomic_t gInterrupts = 0, gHangups = 0, gResizes = 0;
int gWakeWrite = -1;

constexpr int kWatched[] = {SIGINT, SIGHUP, SIGWINCH, SIGPIPE};
struct sigaction gPrevious[sizeof kWatched / sizeof kWatched[0]];

void OnSignal(int sig) {
  const int savedErrno = errno;
  if (sig == SIGINT) gInterrupts = gInterrupts + 1;
  if (sig == SIGHUP) gHangups = gHangups + 1;
  if (sig == SIGWINCH) gResizes = gResizes + 1;
  if (gWakeWrite >= 0 && sig != SIGPIPE) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = write(gWakeWrite, &byte, 1);  // a full pipe wakes anyway
  }
  errno = savedErrno;
}

}  // namespace

void EndWatch::Arm() {
  if (armed_) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_ = fds[0];
    gWakeWrite = fds[1];
  }
  gInterrupts = 0;
  gHangups = 0;
  gResizes = 0;
  for (size_t i = 0; i < std::size(kWatched); ++i) {
    struct sigaction action = {};
    // Caught, not ignored: a caught signal is back to its default in a program started from
    // here, an ignored one would stay ignored there.
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(kWatched[i], &action, &gPrevious[i]);
  }
  armed_ = true;
}

void EndWatch::Disarm() {
  if (!armed_) return;
  for (size_t i = 0; i < std::size(kWatched); ++i) sigaction(kWatched[i], &gPrevious[i], nullptr);
  if (wakeRead_ >= 0) {
    close(wakeRead_);
    close(gWakeWrite);
  }
  wakeRead_ = gWakeWrite = -1;
  armed_ = false;
}

EndRequest EndWatch::Pending() const {
  EndRequest signalled = EndRequest::None;
  if (armed_ && gInterrupts > 0) signalled = EndRequest::Interrupt;
  if (armed_ && gHangups > 0) signalled = EndRequest::Close;
  return signalled > requested_ ? signalled : requested_;
}

void EndWatch::Drain() const {
  char sink[64];
  while (wakeRead_ >= 0 && read(wakeRead_, sink, sizeof sink) > 0) {
  }
}

uint32_t EndWatch::Interrupts() const {
  return armed_ ? static_cast<uint32_t>(gInterrupts) : 0;
}

uint32_t EndWatch::Resizes() const {
  return armed_ ? static_cast<uint32_t>(gResizes) : 0;
}

}  // namespace machine::terminal
