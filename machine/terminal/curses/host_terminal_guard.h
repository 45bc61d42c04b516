// Gives the host terminal back on every way out of the full-screen window. The normal ways leave
// the screen through curses; for a crash or any other signal whose default action ends the
// process (FatalSignals) the guard's fatal action writes the reset sequences and puts back the
// saved terminal settings, first of the fatal actions. While the screen is in use, standard error
// (when it is the terminal too) is held in memory and written out once the terminal is back, so a
// message such as a machine fault's is not drawn over the window and lost.
#pragma once

#include <string_view>

#include "machine/signals/fatal_actions.h"

namespace machine::terminal {

class HostTerminalGuard {
 public:
  // Saves the settings of the terminal on `ttyFd`. One guard at a time.
  explicit HostTerminalGuard(int ttyFd);
  HostTerminalGuard(const HostTerminalGuard&) = delete;
  HostTerminalGuard& operator=(const HostTerminalGuard&) = delete;
  // Restore(), then the fatal action unregistered.
  ~HostTerminalGuard();

  // What leaves the screen (alternate screen off, cursor shown, attributes, keypad and mouse
  // reporting off), as the terminal spells it; written only by the fatal action.
  void SetResetSequence(std::string_view sequence);
  // The normal way out, after curses has left the screen: the saved settings back, and the
  // held standard error written out.
  void Restore();
  // The fatal action: the reset sequences, the settings and the held standard error.
  // Async-signal-safe; does nothing while no guard is up.
  static void GiveBackNow();

 private:
  signals::FatalAction giveBack_;
};

}  // namespace machine::terminal
