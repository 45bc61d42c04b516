#include "machine/signals/end_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "machine/signals/end_deadline.h"
#include "machine/signals/fatal_signals.h"

namespace machine::signals {
namespace {

// The handlers' state: a process has one set of signal dispositions, so it is the armed watch's.
volatile sig_atomic_t gInterrupts = 0, gHangups = 0, gResizes = 0;
host::UniqueFd gWakeWrite;  // the handler only reads the number

constexpr auto kWatched = [] {
  std::array<int, std::size(kEndSignals) + 1> all{};
  std::copy(std::begin(kEndSignals), std::end(kEndSignals), all.begin());
  all.back() = SIGWINCH;
  return all;
}();
struct sigaction gPrevious[std::size(kWatched)];

void OnSignal(int sig) {
  const int savedErrno = errno;
  if (sig == SIGINT) gInterrupts = gInterrupts + 1;
  if (sig == SIGHUP || sig == SIGTERM) gHangups = gHangups + 1;
  if (sig == SIGWINCH) gResizes = gResizes + 1;
  if (sig == SIGINT || sig == SIGHUP || sig == SIGTERM) EndDeadline::Start();
  if (gWakeWrite.Valid() && sig != SIGPIPE) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n =
        write(gWakeWrite.Get(), &byte, 1);  // a full pipe wakes anyway
  }
  errno = savedErrno;
}

}  // namespace

void EndWatch::Arm() {
  if (armed_) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_.Reset(fds[0]);
    gWakeWrite.Reset(fds[1]);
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
  EndDeadline::Arm();
  armed_ = true;
}

void EndWatch::Disarm() {
  if (!armed_) return;
  EndDeadline::Disarm();
  for (size_t i = 0; i < std::size(kWatched); ++i) sigaction(kWatched[i], &gPrevious[i], nullptr);
  wakeRead_.Reset();
  gWakeWrite.Reset();
  armed_ = false;
}

void EndWatch::Request(EndRequest request) {
  if (request > requested_) requested_ = request;
  if (armed_) EndDeadline::Start();
}

void EndWatch::StandDown() const {
  if (armed_) EndDeadline::StandDown();
}

EndRequest EndWatch::Pending() const {
  EndRequest signalled = EndRequest::None;
  if (armed_ && gInterrupts > 0) signalled = EndRequest::Interrupt;
  if (armed_ && gHangups > 0) signalled = EndRequest::Close;
  return signalled > requested_ ? signalled : requested_;
}

void EndWatch::Drain() const {
  char sink[64];
  while (wakeRead_.Valid() && read(wakeRead_.Get(), sink, sizeof sink) > 0) {
  }
}

uint32_t EndWatch::Interrupts() const {
  return armed_ ? static_cast<uint32_t>(gInterrupts) : 0;
}

uint32_t EndWatch::Hangups() const {
  return armed_ ? static_cast<uint32_t>(gHangups) : 0;
}

uint32_t EndWatch::Resizes() const {
  return armed_ ? static_cast<uint32_t>(gResizes) : 0;
}

}  // namespace machine::signals
