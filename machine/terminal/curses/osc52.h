// The host terminal's clipboard: OSC 52 carries text in base64 to the terminal, which tmux
// (with set-clipboard), xterm and most others put on the clipboard.
#pragma once

#include <string>
#include <string_view>

namespace machine::terminal {

std::string Osc52(std::string_view text);

}  // namespace machine::terminal
