// A bound on how long an end request may wait. The window acts on a request at the program's
// next write or read, through the program's normal end; a machine that computes for long
// without either would never get there. So the first request starts a timer, and if the
// program has not ended when it runs out, the timer's handler does what the normal end would
// have shown: it runs the fatal actions (the host terminal back, the held output and the relay
// trace written) and ends the process with 255.
#pragma once

#include <time.h>

#include <chrono>

namespace machine::signals {

class EndDeadline {
 public:
  // With the time a large process takes to go, the end comes within about 200 ms.
  static constexpr std::chrono::milliseconds kGrace{150};

  EndDeadline() = delete;  // the process's one deadline

  // Makes the timer, aimed at the calling thread, and catches its signal; Disarm deletes it and
  // puts the handler back as it was.
  static void Arm();
  static void Disarm();

  // Starts the countdown unless it runs already. Async-signal-safe, for the end watch's handler.
  static void Start();
  // The program has ended and the user decides from here (an inactive window waits to be
  // closed): no countdown; a later request starts a new one.
  static void StandDown();
};

}  // namespace machine::signals
