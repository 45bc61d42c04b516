// A line being typed into the window, edited as a console's prompt is: characters are inserted
// at the cursor, Left/Right/Home/End move it, Backspace and Delete take a character away, Up and
// Down recall the lines typed earlier, and Enter ends the line and moves to the start of the
// next. A character with its combining marks, and a wide character, count as one throughout.
// The screen shows the line as it stands, wrapped as the window wraps. The program reads the line
// in the screen's typing page: a character that page lacks is refused, and the room is counted
// in the page's bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/terminal/window/line_history.h"
#include "machine/terminal/window/screen_model.h"

namespace machine::terminal {

// The room `ch` takes in `page`'s ANSI form; none when the page lacks it.
std::optional<size_t> TypedRoom(const text::CodePage& page, char32_t ch);

// A line typed in one piece: its characters that `page` holds, up to `room` bytes of the page.
std::string TypeableLine(const text::CodePage& page, std::string_view line, size_t room);

class LineEditor {
 public:
  // The line starts at the screen's cursor. `maxBytes` is the room the program gave the line, in
  // the typing page's bytes; a character that would not fit whole is refused rather than echoed
  // and lost later, and a recalled line is cut to it.
  LineEditor(ScreenModel& screen, LineHistory& history, size_t maxBytes);

  // Returns false when the character is refused: a control character, one the typing page
  // lacks, a combining mark with no character before the cursor to join, or no room left.
  bool Type(char32_t ch);
  // A byte typed under a locale that is not UTF-8: goes into the line as it is. False when
  // there is no room left.
  bool TypeByte(char byte);
  // Removes the character before the cursor, or the one under it, with its combining marks.
  void Backspace();
  void Delete();
  void Left();
  void Right();
  void Home();
  void End();
  // Up and Down: the line before the one shown, or after it; after the newest comes an empty
  // line. What was typed in place of the line shown is dropped, as DOSKEY drops it.
  void Older();
  void Newer();
  // Enter: starts a new line on the screen, keeps the line for recall and gives it, without
  // its line end.
  std::string Finish();
  std::string Text() const;

 private:
  struct Piece {
    std::string bytes;  // one character and the combining marks on it
    CellPos at;         // the cell it is drawn in
    CellPos end;        // the cursor after it
  };

  bool Insert(std::string bytes);
  // The room `bytes` take in the typing page.
  size_t RoomOf(std::string_view bytes) const;
  void Remove(size_t index);
  void Show(std::string_view line);
  CellPos StartOf(size_t index) const { return index == 0 ? begin_ : pieces_[index - 1].end; }
  // Draws the line again from piece `from` on, whose earlier pieces stand where they were.
  void Redraw(size_t from);
  void PlaceCursor();

  ScreenModel& screen_;
  LineHistory& history_;
  size_t maxBytes_;
  CellPos begin_;     // where the line starts, after the prompt
  CellPos shownEnd_;  // where the line drawn on the screen ends
  std::vector<Piece> pieces_;
  size_t cursor_ = 0;  // the piece under the cursor; pieces_.size() at the end of the line
  size_t bytes_ = 0;   // the room the line takes
  size_t recalled_;    // the history's line shown; history_.Size() for a line of the user's own
};

}  // namespace machine::terminal
