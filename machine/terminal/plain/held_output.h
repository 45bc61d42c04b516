// Standard output's text held back, so that a long listing costs one write for every 64 KiB
// instead of one for every piece of text. The front end says when the text goes out (before it
// reads, before a message box, when the window goes or the room is full). A fatal signal
// (FatalSignals: SIGQUIT, SIGABRT, a crash, a limit passed ...) writes out what is held before
// the process goes (its fatal action), so nothing written is lost that way either. The
// HeldOutput made last is the armed one; each puts back the armed one it found.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

#include "machine/signals/fatal_actions.h"
#include "machine/signals/fatal_signals.h"

namespace machine::terminal {

class HeldOutput {
 public:
  static constexpr size_t kRoom = size_t{64} * 1024;

  // Holds text for `fd`; registers the fatal action.
  explicit HeldOutput(int fd);
  // What is still held is dropped (the owner releases it first).
  ~HeldOutput();
  HeldOutput(const HeldOutput&) = delete;
  HeldOutput& operator=(const HeldOutput&) = delete;

  // Takes as much of `bytes` as there is room for; the count taken.
  size_t Hold(std::string_view bytes);
  bool Empty() const { return size_.load(std::memory_order_relaxed) == 0; }
  // Hands what is held to `send` and forgets it. The fatal signals wait meanwhile, so their
  // handler never writes the same text a second time.
  void Release(const std::function<void(std::string_view)>& send);
  // The fatal action: the armed one's text, then forgotten; nothing while a release is under
  // way (the end deadline must not wait). Async-signal-safe.
  static void WriteArmedNow();

 private:
  int fd_;
  HeldOutput* previous_;  // the one armed before
  signals::FatalAction write_;
  char data_[kRoom];
  std::atomic<uint32_t> size_{0};  // what the handler may write: data_ is filled before
  std::atomic<bool> releasing_{false};
};

}  // namespace machine::terminal
