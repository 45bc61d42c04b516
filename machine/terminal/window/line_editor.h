// A line being typed into the window: each character is echoed at the cursor, Backspace takes
// the last one back off the screen, Enter ends the line and moves to the start of the next.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "machine/terminal/window/screen_model.h"

namespace machine::terminal {

class LineEditor {
 public:
  // `maxBytes` is the room the program gave the line; a character that would not fit whole is
  // refused rather than echoed and lost later.
  LineEditor(ScreenModel& screen, size_t maxBytes) : screen_(screen), maxBytes_(maxBytes) {}

  // Returns false when the character is refused: a control character, or no room left.
  bool Type(char32_t ch);
  // A byte typed under a locale that is not UTF-8: goes into the line as it is. False when
  // there is no room left.
  bool TypeByte(char byte);
  // Removes the last character typed together with the combining marks on it.
  void Backspace();
  // Enter: starts a new line on the screen and gives the typed line, without its line end.
  std::string Finish();
  const std::string& Text() const { return text_; }

 private:
  struct Typed {
    CellPos start;  // where the cursor stood before the character was echoed
    size_t bytes;   // its length in `text_`
    bool mark;      // a combining mark, taken back together with the character it joined
  };

  ScreenModel& screen_;
  size_t maxBytes_;
  std::string text_;
  std::vector<Typed> typed_;
};

}  // namespace machine::terminal
