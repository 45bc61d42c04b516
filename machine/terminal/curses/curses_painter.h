// Draws the desktop, the window and the message box onto the curses screen. A cell the host
// cannot show as it stands is drawn visibly instead: a control character as its caret letter in
// reverse video (ESC as "[", DEL as "?"), a character the terminal's locale cannot encode as "?".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "machine/terminal/desktop/cover_map.h"
#include "machine/terminal/desktop/dialog_layout.h"
#include "machine/terminal/desktop/layout.h"
#include "machine/terminal/desktop/system_menu.h"
#include "machine/terminal/window/cell.h"
#include "machine/terminal/window/row_damage.h"

namespace machine::terminal {

class Painter {
 public:
  // Call once the screen is up: chooses colours when the terminal has them.
  void Start(bool utf8);
  // What follows draws only the cells `layer` owns in `cover`; nullptr draws everywhere.
  void Clip(const CoverMap* cover, int layer) {
    cover_ = cover;
    layer_ = layer;
  }
  void Desktop(int columns, int rows);
  // A window's frame: caption bar with its boxes, both scroll bars for a buffer of `lines` x
  // `columns` under the view, the sizing corner. An inactive program's window says how to
  // close it.
  struct FrameLook {
    std::string_view caption;
    bool focused = true, inactive = false, maximised = false;
    int lines = 0, columns = 0;
  };
  void Frame(const WindowLayout& layout, const FrameLook& look, View view);
  // The buffer's cells under the view: every row, or with `changed` the rows of its lines only.
  void Client(const CellRows& rows, const Rect& client, View view,
              const RowDamage* changed = nullptr);
  // A menu in its box, disabled items dimmed, the focused one marked, a submenu's item with its
  // arrow.
  void Menu(const Rect& box, MenuItems items, bool maximised, bool minimised, size_t focus);
  // Cells drawn already shown inverted: the selection.
  void Invert(const Rect& cells);
  // The last row: a button per window, the focused one marked.
  void TaskBar(const std::vector<Rect>& buttons, const std::vector<std::string>& labels,
               size_t focused, int columns, int row);
  // Text on the task bar's row, cut to its box.
  void Notice(const Rect& at, std::string_view text);
  void Dialog(const DialogLayout& layout, std::string_view caption, const ButtonSet& set,
              size_t focus);

 private:
  // Draws a character of `width` cells with `room` cells left; returns the cells used.
  int Glyph(int y, int x, char32_t ch, char32_t mark, int width, int room, unsigned attr,
            short pair);
  // Draws UTF-8 text clipped to `width` cells, blanks after it up to the width.
  void Text(int y, int x, int width, std::string_view text, unsigned attr, short pair);
  void Fill(int y, int x, int width, unsigned attr, short pair);
  // A box's border in the dialogs' colours: its sides and bottom, and its top where `top`.
  void Border(const Rect& box, bool top);
  // One cell of line drawing or a character of the terminal's own set, where the clip allows.
  void Put(int y, int x, unsigned long ch);
  bool Visible(int y, int x) const { return cover_ == nullptr || cover_->Owns(layer_, x, y); }
  void VerticalBar(const Rect& bar, Thumb thumb);
  void HorizontalBar(const Rect& bar, Thumb thumb);
  short PairOf(const Cell& cell) const;

  bool utf8_ = false;
  bool color_ = false;
  bool defaultColours_ = false;
  bool consoleColours_ = false;  // enough colour pairs for the eight colours on each other
  const CoverMap* cover_ = nullptr;
  int layer_ = 0;
  std::vector<Cell> scratch_;
};

}  // namespace machine::terminal
