#include "machine/terminal/plain/held_output.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

namespace machine::terminal {
namespace {

std::atomic<HeldOutput*> gArmed{nullptr};

}  // namespace

// Async-signal-safe: write(2) alone.
void HeldOutput::WriteArmedNow() {
  HeldOutput* held = gArmed.load(std::memory_order_acquire);
  // Text being released is partly out already, or stuck on a reader that does not read.
  if (held == nullptr || held->releasing_.load(std::memory_order_acquire)) return;
  signals::WriteAllSignalSafe(held->fd_, held->data_, held->size_.load(std::memory_order_acquire));
  held->size_.store(0, std::memory_order_release);
}

HeldOutput::HeldOutput(int fd)
    : fd_(fd),
      previous_(gArmed.exchange(this)),
      write_(signals::FatalStep::WriteHeldOutput, WriteArmedNow) {}

HeldOutput::~HeldOutput() {
  gArmed.store(previous_, std::memory_order_release);
}

size_t HeldOutput::Hold(std::string_view bytes) {
  const uint32_t size = size_.load(std::memory_order_relaxed);
  const size_t n = std::min(bytes.size(), kRoom - size);
  std::memcpy(data_ + size, bytes.data(), n);
  size_.store(size + static_cast<uint32_t>(n), std::memory_order_release);
  return n;
}

void HeldOutput::Release(const std::function<void(std::string_view)>& send) {
  if (Empty()) return;
  static const sigset_t fatal = [] {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : signals::FatalSignals()) sigaddset(&set, sig);
    return set;
  }();
  sigset_t saved;
  pthread_sigmask(SIG_BLOCK, &fatal, &saved);
  releasing_.store(true, std::memory_order_release);
  send(std::string_view(data_, size_.load(std::memory_order_relaxed)));
  size_.store(0, std::memory_order_release);
  releasing_.store(false, std::memory_order_release);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

}  // namespace machine::terminal
