// Draws the desktop, the window and the message box onto the curses screen. A cell the host
// cannot show as it stands is drawn visibly instead: a control character as its caret letter in
// reverse video (ESC as "[", DEL as "?"), a character the terminal's locale cannot encode as "?".
#pragma once

#include <cstddef>
#include <string_view>

#include "machine/terminal/dialog_layout.h"
#include "machine/terminal/layout.h"
#include "machine/terminal/screen_model.h"

namespace machine::terminal {

class Painter {
 public:
  // Call once the screen is up: chooses colours when the terminal has them.
  void Start(bool utf8);
  void Desktop(int columns, int rows);
  void Window(const ScreenModel& screen, const WindowLayout& layout, View view, bool maximised);
  void Dialog(const DialogLayout& layout, std::string_view caption, const ButtonSet& set,
              size_t focus);

 private:
  // Draws a character of `width` cells with `room` cells left; returns the cells used.
  int Glyph(int y, int x, char32_t ch, char32_t mark, int width, int room, unsigned attr,
            short pair);
  // Draws UTF-8 text clipped to `width` cells, blanks after it up to the width.
  void Text(int y, int x, int width, std::string_view text, unsigned attr, short pair);
  void Fill(int y, int x, int width, unsigned attr, short pair);
  void VerticalBar(const Rect& bar, Thumb thumb);
  void HorizontalBar(const Rect& bar, Thumb thumb);

  bool utf8_ = false;
  bool color_ = false;
};

}  // namespace machine::terminal
