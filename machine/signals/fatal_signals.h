// Which handler owns each signal whose default action ends the process, so that every one of
// them gives the terminal back and writes what is held before the process goes; and the
// async-signal-safe write those handlers use.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <vector>

namespace machine::signals {

// The end watch's: requests to end the program through its normal end (SIGPIPE: a reader gone).
inline constexpr int kEndSignals[] = {SIGINT, SIGHUP, SIGTERM, SIGPIPE};

// The end deadline's own timer signal; the deadline's handler runs the fatal actions too.
inline int DeadlineSignal() {
  return SIGRTMAX;
}

// Every other signal whose default action ends the process (SIGKILL aside, which no handler
// sees): the fatal actions' one handler (fatal_actions.h) owns them.
inline std::vector<int> FatalSignals() {
  std::vector<int> out = {SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                          SIGUSR1, SIGSEGV,   SIGUSR2, SIGALRM, SIGSTKFLT, SIGXCPU,
                          SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,    SIGSYS};
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
    if (sig != DeadlineSignal()) out.push_back(sig);
  }
  return out;
}

// Writes all of `data`, again after an interruption; stops at the first other failure.
inline void WriteAllSignalSafe(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace machine::signals
