// What ends the program from outside its own course: Ctrl+C or Ctrl+Break (the window is left
// inactive), the window closed or the host terminal gone. Signals only set counters and wake the
// waiting reader through a pipe; the window acts on them at the next write or inside a read,
// never inside a signal handler. Every request also starts the end deadline, which ends a
// program that computes too long to get there.
#pragma once

#include <cstdint>

#include "machine/host/unique_fd.h"

namespace machine::signals {

enum class EndRequest { None, Interrupt, Close };  // ordered: a close outweighs an interrupt

class EndWatch {
 public:
  EndWatch() = default;
  EndWatch(const EndWatch&) = delete;
  EndWatch& operator=(const EndWatch&) = delete;
  ~EndWatch() { Disarm(); }

  // Catches SIGINT (an interrupt), SIGHUP and SIGTERM (a close) and SIGWINCH, and SIGPIPE so that a
  // vanished reader shows as a failed write. One watch is armed at a time; Disarm puts the
  // handlers back as they were.
  void Arm();
  void Disarm();

  void Request(EndRequest request);
  EndRequest Pending() const;
  // The program has ended and waits for the user: the deadline stops counting.
  void StandDown() const;

  // Readable once a watched signal has arrived; -1 while not armed. Drain() empties it.
  int WakeFd() const { return wakeRead_.Get(); }
  void Drain() const;
  // Signals counted since Arm, so a wait can tell a new Ctrl+C from the one that ended the program.
  uint32_t Interrupts() const;
  uint32_t Resizes() const;
  // SIGHUPs since Arm: the host terminal hung up, which ends the started programs too.
  uint32_t Hangups() const;

 private:
  EndRequest requested_ = EndRequest::None;
  host::UniqueFd wakeRead_;
  bool armed_ = false;
};

}  // namespace machine::signals
