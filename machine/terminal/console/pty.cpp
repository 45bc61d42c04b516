#include "machine/terminal/console/pty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <utility>

namespace machine::terminal {

std::optional<Pty> OpenPty(int rows, int columns) {
  host::UniqueFd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (!master.Valid()) return std::nullopt;
  char name[128];
  if (grantpt(master.Get()) != 0 || unlockpt(master.Get()) != 0 ||
      ptsname_r(master.Get(), name, sizeof name) != 0) {
    return std::nullopt;  // errno kept through the close
  }
  ResizePty(master.Get(), rows, columns);
  return Pty{std::move(master), name};
}

void ResizePty(int master, int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master, TIOCSWINSZ, &size);
}

}  // namespace machine::terminal
