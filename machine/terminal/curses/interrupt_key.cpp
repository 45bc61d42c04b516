#include "machine/terminal/curses/interrupt_key.h"

#include <termios.h>
#include <unistd.h>

namespace machine::terminal {

void InterruptKey::Signals(bool on) const {
  termios mode;
  if (tcgetattr(tty_, &mode) != 0) return;  // no terminal: nothing can be typed
  if (on) {
    mode.c_lflag |= ISIG | NOFLSH;
    mode.c_cc[VINTR] = 3;
    mode.c_cc[VQUIT] = _POSIX_VDISABLE;
    mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  } else {
    mode.c_lflag &= ~ISIG;
  }
  tcsetattr(tty_, TCSANOW, &mode);
}

}  // namespace machine::terminal
