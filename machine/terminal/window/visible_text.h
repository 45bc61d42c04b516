// Text bound for a host terminal that must not act on it: printable UTF-8, carriage returns and
// line feeds pass; any other control character is shown in caret notation (ESC as "^[", DEL as
// "^?"); C1 controls and bytes that are not UTF-8 become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace machine::terminal {

class VisibleText {
 public:
  // Filters the next piece of a stream; a UTF-8 sequence may be split between pieces.
  std::string Filter(std::string_view bytes);

 private:
  std::string pending_;
};

// One whole piece of text, filtered alone.
std::string MakeVisible(std::string_view bytes);

}  // namespace machine::terminal
