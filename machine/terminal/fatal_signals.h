// The signals that end the process with the terminal or held output still to be put right, and
// the async-signal-safe write their handlers use.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

namespace machine::terminal {

inline constexpr int kFatalSignals[] = {SIGTERM, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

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

}  // namespace machine::terminal
