#include "machine/terminal/curses/curses_painter.h"

#include <algorithm>
#include <cwchar>

#include "machine/terminal/desktop/system_menu.h"
#include "machine/terminal/window/cell_width.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace machine::terminal {
namespace {

enum Pair : short {
  kPlain = 0,
  kDesktop,
  kCaption,
  kInactiveCaption,
  kClient,
  kBar,
  kDialog,
  kFocus,
  kTaskBar,
  kConsoleBase,  // 81 pairs: (foreground + 1) * 9 + background + 1, -1 the default
};

constexpr std::string_view kInactiveHint = " Esc/q: close ";

}  // namespace

void Painter::Start(bool utf8) {
  utf8_ = utf8;
  color_ = has_colors() && start_color() == OK;
  if (!color_) return;
  const bool defaults = use_default_colors() == OK;
  defaultColours_ = defaults;
  consoleColours_ = COLOR_PAIRS > kConsoleBase + 81;
  for (int fg = -1; consoleColours_ && fg < 8; ++fg) {
    for (int bg = -1; bg < 8; ++bg) {
      init_pair(static_cast<short>(kConsoleBase + (fg + 1) * 9 + bg + 1),
                static_cast<short>(fg < 0 && !defaults ? COLOR_WHITE : fg),
                static_cast<short>(bg < 0 && !defaults ? COLOR_BLACK : bg));
    }
  }
  init_pair(kTaskBar, COLOR_BLACK, COLOR_WHITE);
  init_pair(kDesktop, COLOR_BLACK, COLOR_CYAN);
  init_pair(kCaption, COLOR_WHITE, COLOR_BLUE);
  init_pair(kInactiveCaption, COLOR_BLACK, COLOR_WHITE);
  init_pair(kClient, defaults ? -1 : COLOR_WHITE, defaults ? -1 : COLOR_BLACK);
  init_pair(kBar, COLOR_BLACK, COLOR_WHITE);
  init_pair(kDialog, COLOR_BLACK, COLOR_WHITE);
  init_pair(kFocus, COLOR_WHITE, COLOR_BLUE);
}

int Painter::Glyph(int y, int x, char32_t ch, char32_t mark, int width, int room, unsigned attr,
                   short pair) {
  if (!color_) pair = kPlain;
  wchar_t text[3] = {static_cast<wchar_t>(ch), 0, 0};
  if (IsControl(ch)) {
    text[0] = ch < 0x20 ? static_cast<wchar_t>(L'@' + ch) : L'?';
    attr ^= A_REVERSE;
    width = 1;
  } else if (width > room) {
    text[0] = L' ';
    width = 1;
  } else if (!utf8_ && ch >= 0x80) {
    text[0] = L'?';
  } else if (wcwidth(static_cast<wchar_t>(ch)) != width) {
    text[0] = static_cast<wchar_t>(kReplacement);  // the host measures it otherwise: keep columns
  } else if (mark != 0 && wcwidth(static_cast<wchar_t>(mark)) == 0) {
    text[1] = static_cast<wchar_t>(mark);
  }
  cchar_t cell;
  const bool left = Visible(y, x), right = width == 2 && Visible(y, x + 1);
  if (width == 2 && left != right) {  // half of it covered: the half in view is a blank
    setcchar(&cell, L" ", attr, pair, nullptr);
    mvadd_wch(y, left ? x : x + 1, &cell);
    return width;
  }
  if (!left) return width;
  setcchar(&cell, text, attr, pair, nullptr);
  mvadd_wch(y, x, &cell);
  if (width == 2 && text[0] != static_cast<wchar_t>(ch)) {
    setcchar(&cell, L" ", attr, pair, nullptr);
    mvadd_wch(y, x + 1, &cell);
  }
  return width;
}

void Painter::Put(int y, int x, unsigned long ch) {
  if (Visible(y, x)) mvaddch(y, x, static_cast<chtype>(ch));
}

void Painter::Fill(int y, int x, int width, unsigned attr, short pair) {
  for (int i = 0; i < width; ++i) Glyph(y, x + i, U' ', 0, 1, 1, attr, pair);
}

void Painter::Text(int y, int x, int width, std::string_view text, unsigned attr, short pair) {
  int used = 0;
  while (!text.empty() && used < width) {
    const Decoded d = DecodeOne(text);
    text.remove_prefix(d.length);
    const int w = DrawnWidth(d.ch);
    if (w == 0) continue;  // a mark alone in a caption or question is left out
    used += Glyph(y, x + used, d.ch, 0, w, width - used, attr, pair);
  }
  Fill(y, x + used, width - used, attr, pair);
}

void Painter::Desktop(int columns, int rows) {
  for (int y = 0; y < rows; ++y) {
    if (color_) {
      Fill(y, 0, columns, A_NORMAL, kDesktop);
    } else {
      for (int x = 0; x < columns; ++x) Put(y, x, ACS_CKBOARD);
    }
  }
}

void Painter::Frame(const WindowLayout& l, const FrameLook& look, View view) {
  const Rect& f = l.frame;
  const short captionPair = look.focused && !look.inactive ? kCaption : kInactiveCaption;
  const unsigned captionAttr = color_ ? (look.focused ? A_BOLD : A_NORMAL) : A_REVERSE;

  // Caption bar: the system menu's box, the title, the hint of how to close an inactive window,
  // the three boxes.
  const int hint = look.inactive ? static_cast<int>(kInactiveHint.size()) : 0;
  const int titleRoom = std::max(l.minimiseBoxX - f.x - 4, 0);
  const bool hintFits = hint > 0 && TextWidth(look.caption) + hint < titleRoom;
  Fill(f.y, f.x, f.width, captionAttr, captionPair);
  Text(f.y, l.systemMenuBoxX, 3, "[-]", captionAttr, captionPair);
  Text(f.y, f.x + 4, titleRoom - (hintFits ? hint : 0), look.caption, captionAttr, captionPair);
  if (hintFits) Text(f.y, l.minimiseBoxX - hint, hint, kInactiveHint, captionAttr, captionPair);
  Text(f.y, l.minimiseBoxX, 3, "[_]", captionAttr, captionPair);
  Text(f.y, l.maximiseBoxX, 3, look.maximised ? "[v]" : "[^]", captionAttr, captionPair);
  Text(f.y, l.closeBoxX, 3, "[X]", captionAttr, captionPair);

  const Rect& c = l.client;
  VerticalBar(l.verticalBar, ThumbOf(l.verticalBar.height - 2, look.lines, c.height, view.top));
  HorizontalBar(l.horizontalBar,
                ThumbOf(l.horizontalBar.width - 2, look.columns, c.width, view.left));
  attrset(COLOR_PAIR(color_ ? kBar : kPlain));
  Put(f.y + f.height - 1, f.x + f.width - 1, ACS_LRCORNER);
  attrset(A_NORMAL);
}

void Painter::Client(const CellRows& rows, const Rect& c, View view, const RowDamage* changed) {
  // Blanks past the buffer's right or bottom edge.
  const int lines = rows.Lines(), columns = rows.Columns();
  for (int r = 0; r < c.height; ++r) {
    const int line = view.top + r;
    if (changed != nullptr && !changed->Changed(line)) continue;
    if (line >= lines) {
      Fill(c.y + r, c.x, c.width, A_NORMAL, kClient);
      continue;
    }
    const std::span<const Cell> cells = rows.Row(line, scratch_);
    int x = 0;
    while (x < c.width) {
      const int column = view.left + x;
      if (column >= columns) {
        Fill(c.y + r, c.x + x, c.width - x, A_NORMAL, kClient);
        break;
      }
      const Cell& cell = cells[static_cast<size_t>(column)];
      if (cell.ch == kWideTail) {  // its left half lies left of the view
        x += Glyph(c.y + r, c.x + x, U' ', 0, 1, 1, A_NORMAL, kClient);
        continue;
      }
      const bool wide =
          column + 1 < columns && cells[static_cast<size_t>(column) + 1].ch == kWideTail;
      unsigned attr = A_NORMAL;
      if (cell.style & Cell::kBold) attr |= A_BOLD;
      if (cell.style & Cell::kUnderline) attr |= A_UNDERLINE;
      if (cell.style & Cell::kReverse) attr |= A_REVERSE;
      x += Glyph(c.y + r, c.x + x, cell.ch, cell.mark, wide ? 2 : 1, c.width - x, attr,
                 PairOf(cell));
    }
  }
}

short Painter::PairOf(const Cell& cell) const {
  if (!consoleColours_ || (cell.foreground < 0 && cell.background < 0)) return kClient;
  return static_cast<short>(kConsoleBase + (cell.foreground + 1) * 9 + cell.background + 1);
}

void Painter::Invert(const Rect& cells) {
  for (int r = 0; r < cells.height; ++r)
    mvchgat(cells.y + r, cells.x, cells.width, A_REVERSE, color_ ? kClient : kPlain, nullptr);
}

void Painter::Menu(const Rect& box, MenuItems items, bool maximised, bool minimised, size_t focus) {
  for (int r = 0; r < box.height; ++r) Fill(box.y + r, box.x, box.width, A_NORMAL, kDialog);
  Border(box, true);
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    const int y = box.y + 1 + static_cast<int>(i);
    const bool enabled = MenuItemEnabled(item.command, maximised, minimised);
    const bool focused = i == focus;
    const unsigned attr = enabled ? (focused && !color_ ? A_REVERSE : A_NORMAL) : A_DIM;
    const short pair = focused ? kFocus : kDialog;
    Text(y, box.x + 1, box.width - 2, std::string(" ") + std::string(item.label), attr, pair);
    if (item.command == MenuCommand::Edit) Text(y, box.x + box.width - 3, 1, ">", attr, pair);
    // The letter that chooses it, underlined where it stands in the label.
    for (size_t k = 0; enabled && k < item.label.size(); ++k) {
      if (static_cast<char32_t>(item.label[k] | 0x20) != item.letter) continue;
      Glyph(y, box.x + 2 + static_cast<int>(k), static_cast<char32_t>(item.label[k]), 0, 1, 1,
            attr | A_UNDERLINE, pair);
      break;
    }
  }
}

void Painter::TaskBar(const std::vector<Rect>& buttons, const std::vector<std::string>& labels,
                      size_t focused, int columns, int row) {
  Fill(row, 0, columns, color_ ? A_NORMAL : A_REVERSE, kTaskBar);
  for (size_t i = 0; i < buttons.size() && i < labels.size(); ++i) {
    const Rect& b = buttons[i];
    const bool on = i == focused;
    Text(b.y, b.x, b.width, "[" + labels[i], on ? (color_ ? A_BOLD : A_NORMAL) : A_NORMAL,
         on ? kFocus : kTaskBar);
    if (b.width > 1) Text(b.y, b.x + b.width - 1, 1, "]", A_NORMAL, on ? kFocus : kTaskBar);
  }
}

void Painter::Notice(const Rect& at, std::string_view text) {
  if (at.width <= 1) return;
  Text(at.y, at.x + 1, at.width - 1, text, color_ ? A_NORMAL : A_REVERSE, kTaskBar);
}

void Painter::VerticalBar(const Rect& bar, Thumb thumb) {
  if (bar.height <= 0) return;
  attrset(COLOR_PAIR(color_ ? kBar : kPlain));
  Put(bar.y, bar.x, ACS_UARROW);
  for (int i = 0; i + 2 < bar.height; ++i) {
    const bool onThumb = i >= thumb.start && i < thumb.start + thumb.length;
    Put(bar.y + 1 + i, bar.x, onThumb ? ' ' | A_REVERSE : ACS_CKBOARD);
  }
  if (bar.height > 1) Put(bar.y + bar.height - 1, bar.x, ACS_DARROW);
  attrset(A_NORMAL);
}

void Painter::HorizontalBar(const Rect& bar, Thumb thumb) {
  if (bar.width <= 0) return;
  attrset(COLOR_PAIR(color_ ? kBar : kPlain));
  Put(bar.y, bar.x, ACS_LARROW);
  for (int i = 0; i + 2 < bar.width; ++i) {
    const bool onThumb = i >= thumb.start && i < thumb.start + thumb.length;
    Put(bar.y, bar.x + 1 + i, onThumb ? ' ' | A_REVERSE : ACS_CKBOARD);
  }
  if (bar.width > 1) Put(bar.y, bar.x + bar.width - 1, ACS_RARROW);
  attrset(A_NORMAL);
}

void Painter::Border(const Rect& box, bool top) {
  attrset(COLOR_PAIR(color_ ? kDialog : kPlain));
  if (top) {
    mvaddch(box.y, box.x, ACS_ULCORNER);
    mvhline(box.y, box.x + 1, ACS_HLINE, box.width - 2);
    mvaddch(box.y, box.x + box.width - 1, ACS_URCORNER);
  }
  mvvline(box.y + 1, box.x, ACS_VLINE, box.height - 2);
  mvvline(box.y + 1, box.x + box.width - 1, ACS_VLINE, box.height - 2);
  mvaddch(box.y + box.height - 1, box.x, ACS_LLCORNER);
  mvhline(box.y + box.height - 1, box.x + 1, ACS_HLINE, box.width - 2);
  mvaddch(box.y + box.height - 1, box.x + box.width - 1, ACS_LRCORNER);
  attrset(A_NORMAL);
}

void Painter::Dialog(const DialogLayout& d, std::string_view caption, const ButtonSet& set,
                     size_t focus) {
  const Rect& f = d.frame;
  const unsigned captionAttr = color_ ? A_BOLD : A_REVERSE;
  Text(f.y, f.x, f.width, std::string(" ") + std::string(caption), captionAttr, kCaption);
  for (int r = 1; r < f.height; ++r) Fill(f.y + r, f.x, f.width, A_NORMAL, kDialog);
  Border(f, false);  // the caption is its top
  for (size_t i = 0; i < d.lines.size(); ++i) {
    Text(f.y + 2 + static_cast<int>(i), f.x + 2, f.width - 4, d.lines[i], A_NORMAL, kDialog);
  }
  for (size_t i = 0; i < d.buttons.size(); ++i) {
    const Rect& b = d.buttons[i];
    const std::string label = "[ " + std::string(set.buttons[i].label) + " ]";
    const bool focused = i == focus;
    Text(b.y, b.x, b.width, label, focused ? (color_ ? A_BOLD : A_REVERSE) : A_NORMAL,
         focused ? kFocus : kDialog);
  }
}

}  // namespace machine::terminal
