// A line being typed into the window: each character is echoed at the cursor, Backspace takes
// the last one back off the screen, Enter ends the line and moves to the start of the next. The
// program reads the line in the screen's typing page: a character that page lacks is refused,
// and the room is counted in the page's bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/terminal/window/screen_model.h"

namespace machine::terminal {

// The room `ch` takes in `page`'s ANSI form; none when the page lacks it.
std::optional<size_t> TypedRoom(const text::CodePage& page, char32_t ch);

// A line typed in one piece: its characters that `page` holds, up to `room` bytes of the page.
std::string TypeableLine(const text::CodePage& page, std::string_view line, size_t room);

class LineEditor {
 public:
  // `maxBytes` is the room the program gave the line, in the typing page's bytes; a character
  // that would not fit whole is refused rather than echoed and lost later.
  LineEditor(ScreenModel& screen, size_t maxBytes) : screen_(screen), maxBytes_(maxBytes) {}

  // Returns false when the character is refused: a control character, one the typing page
  // lacks, or no room left.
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
    size_t room;    // its length in the typing page
    bool mark;      // a combining mark, taken back together with the character it joined
  };
  bool Add(std::string_view bytes, size_t room, bool mark);

  ScreenModel& screen_;
  size_t maxBytes_;
  size_t used_ = 0;  // the room the line takes
  std::string text_;
  std::vector<Typed> typed_;
};

}  // namespace machine::terminal
