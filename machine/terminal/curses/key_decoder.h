// Turns the bytes the host terminal sends into the desktop's keys and mouse reports, whatever
// TERM says: every form of the editing and function keys that xterm, tmux, screen, rxvt and the
// Linux console send (CSI and SS3, with xterm's modifier parameter, rxvt's $ ^ @ finals, CSI u),
// Alt as an Esc before a key, and mouse reports in the X10 and SGR (1006) encodings. A sequence
// it does not know is dropped whole; it never turns into typed text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "machine/terminal/desktop/input_event.h"

namespace machine::terminal {

class KeyDecoder {
 public:
  // Under a locale that is not UTF-8 a byte above 0x7F is a key of its own.
  explicit KeyDecoder(bool utf8) : utf8_(utf8) {}

  void Feed(std::string_view bytes) { bytes_.append(bytes); }
  // The next key or report, or none while the bytes so far may still be the start of a longer
  // one (an Esc alone, half a sequence or of a character).
  std::optional<InputEvent> Next();
  // Bytes wait that may start a longer sequence.
  bool Waiting() const { return !bytes_.empty(); }
  // Nothing more came in time: the next Next() takes what waits as it stands (an Esc alone is
  // the Esc key, Esc and a character is Alt with it, an unfinished sequence is dropped).
  void Expire() { expired_ = true; }

 private:
  enum class Status { Done, Dropped, Incomplete };
  struct Parsed {
    Status status;
    size_t length = 0;
    std::optional<InputEvent> event;
  };
  Parsed ParseAt(size_t at) const;
  Parsed ParseEscape(size_t at) const;
  Parsed ParseCsi(size_t at, bool alt) const;
  Parsed ParseSs3(size_t at, bool alt) const;
  Parsed ParseX10Mouse(size_t at) const;
  Parsed ParseCharacter(size_t at, bool alt) const;

  bool utf8_;
  bool expired_ = false;
  std::string bytes_;
};

}  // namespace machine::terminal
