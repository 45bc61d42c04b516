// Standard output's text held back, so that a long listing costs one write for every 64 KiB
// instead of one for every piece of text. The front end says when the text goes out (before it
// reads, before a message box, when the window goes or the room is full). A fatal signal
// (FatalSignals: SIGQUIT, SIGABRT, a crash, a limit passed ...) writes out what is held before
// the process goes, so nothing written is lost that way either. The HeldOutput made last is the
// armed one; each puts back the handlers and the armed one it found.
#pragma once

#include <csignal>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

#include "machine/signals/fatal_signals.h"

namespace machine::terminal {

class HeldOutput {
 public:
  static constexpr size_t kRoom = 64 * 1024;

  // Holds text for `fd`; arms the handlers.
  explicit HeldOutput(int fd);
  // Puts the handlers back; what is still held is dropped (the owner releases it first).
  ~HeldOutput();
  HeldOutput(const HeldOutput&) = delete;
  HeldOutput& operator=(const HeldOutput&) = delete;

  // Takes as much of `bytes` as there is room for; the count taken.
  size_t Hold(std::string_view bytes);
  bool Empty() const { return size_.load(std::memory_order_relaxed) == 0; }
  // Hands what is held to `send` and forgets it. The fatal signals wait meanwhile, so their
  // handler never writes the same text a second time.
  void Release(const std::function<void(std::string_view)>& send);
  // What the fatal signals' handler writes, for a handler of another signal that ends the
  // process (the end deadline, which must not wait): the armed one's text, then forgotten;
  // nothing while a release is under way. Async-signal-safe.
  static void WriteArmedNow();

 private:
  static void OnFatalSignal(int sig);

  int fd_;
  HeldOutput* previous_;                     // the one armed before
  struct sigaction previousActions_[_NSIG];  // by signal number
  char data_[kRoom];
  std::atomic<uint32_t> size_{0};  // what the handler may write: data_ is filled before
  std::atomic<bool> releasing_{false};
};

}  // namespace machine::terminal
