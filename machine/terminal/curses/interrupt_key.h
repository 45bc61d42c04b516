// Nothing reads the keyboard while the machine computes between two writes or reads, so a
// Ctrl+C typed then would wait for the next read. While the machine runs with the program's
// window in front, the terminal itself turns Ctrl+C into SIGINT, which the end watch takes as
// the request the key makes (and which the end deadline bounds); while the window reads, every
// key is the window's again. Only Ctrl+C signals (not Ctrl+\ or Ctrl+Z), and keys typed
// meanwhile stay queued. As for any program, the signal goes to the terminal's foreground
// process group.
#pragma once

namespace machine::terminal {

class InterruptKey {
 public:
  explicit InterruptKey(int tty) : tty_(tty) {}

  // True: Ctrl+C becomes SIGINT; false: it is a key like any other.
  void Signals(bool on) const;

 private:
  int tty_;
};

}  // namespace machine::terminal
