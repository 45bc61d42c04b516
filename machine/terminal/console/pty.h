// A pseudo-terminal for a started program: the master side stays with the machine, the slave
// side's path is opened by the program as its controlling terminal.
#pragma once

#include <optional>
#include <string>

#include "machine/host/unique_fd.h"

namespace machine::terminal {

struct Pty {
  host::UniqueFd master;  // non-blocking, closed on exec
  std::string slave;
};

// A new pty of the given size; nullopt with errno set when the host has none to give.
std::optional<Pty> OpenPty(int rows, int columns);
// Tells the program on it its new size (it gets SIGWINCH).
void ResizePty(int master, int rows, int columns);

}  // namespace machine::terminal
