#include "machine/terminal/console/console_screen.h"

#include "machine/text/utf8.h"

#include <vterm.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine/terminal/console/scroll_back.h"
#include "machine/terminal/console/vt_guard.h"
#include "machine/terminal/window/cell_width.h"

namespace machine::terminal {
namespace {

int8_t ColourOf(const VTermScreen* screen, VTermColor colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    return static_cast<int8_t>(colour.indexed.idx % 8);
  }
  // Any other colour becomes the nearest of the eight: one bit each for red, green and blue.
  vterm_screen_convert_color_to_rgb(screen, &colour);
  return static_cast<int8_t>((colour.rgb.red >= 128 ? 1 : 0) | (colour.rgb.green >= 128 ? 2 : 0) |
                             (colour.rgb.blue >= 128 ? 4 : 0));
}

// libvterm marks the right half of a wide character so.
constexpr uint32_t kWideRightHalf = 0xFFFFFFFF;

Cell CellOf(const VTermScreen* screen, const VTermScreenCell& c) {
  if (c.chars[0] == kWideRightHalf) return Cell{.ch = kWideTail};
  Cell cell;
  cell.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  cell.mark = c.chars[0] == 0 ? 0 : static_cast<char32_t>(c.chars[1]);
  cell.style = static_cast<uint8_t>((c.attrs.bold ? Cell::kBold : 0) |
                                    (c.attrs.underline != 0 ? Cell::kUnderline : 0) |
                                    (c.attrs.reverse ? Cell::kReverse : 0));
  cell.foreground = ColourOf(screen, c.fg, true);
  cell.background = ColourOf(screen, c.bg, false);
  return cell;
}

// libvterm leaves the right half of a wide character standing when another wide character is
// written over its left half; a right half that follows no left half shows as a blank.
void BlankOrphanHalves(std::span<Cell> row) {
  for (size_t i = 0; i < row.size(); ++i) {
    if (row[i].ch == kWideTail && (i == 0 || CellWidth(row[i - 1].ch) != 2)) row[i] = Cell{};
  }
}

// A cell that reads as Cell{}: a blank without a look of its own.
bool Blank(const VTermScreenCell& c) {
  return (c.chars[0] == 0 || (c.chars[0] == ' ' && c.chars[1] == 0)) && !c.attrs.bold &&
         c.attrs.underline == 0 && !c.attrs.reverse && VTERM_COLOR_IS_DEFAULT_FG(&c.fg) &&
         VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
}

}  // namespace

struct ConsoleScreen::Impl {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  std::function<void(std::string_view)> toProgram;
  ScrollBack scrollBack{kScrollBackLines};
  std::vector<Cell> pushed;  // the line being pushed, in cells
  RowDamage damage;
  bool cursorVisible = true;
  bool altScreen = false;
  int mouseMode = VTERM_PROP_MOUSE_NONE;
  int rows = 0, columns = 0;
  VtGuard guard;
  std::string guarded;  // what of a write passed the guard

  void SetSize(int newRows, int newColumns) {
    rows = std::max(newRows, 1);
    columns = std::max(newColumns, kMinColumns);
    guard.SetColumns(columns);
  }

  int Kept() const { return static_cast<int>(scrollBack.Size()); }

  // What the program wrote has been plain ASCII text and CR LF line ends from the start, so the
  // terminal's state is its first one: no scroll region, no alternate screen, no pen, no modes.
  bool plain = true;
  std::vector<std::string_view> lines;  // the complete lines of a flood

  void Write(std::string_view bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
  std::span<const Cell> ScreenRow(int row, std::vector<Cell>& scratch) const {
    scratch.resize(static_cast<size_t>(columns));
    for (int column = 0; column < columns; ++column) {
      VTermScreenCell cell;
      scratch[static_cast<size_t>(column)] =
          vterm_screen_get_cell(screen, VTermPos{row, column}, &cell) ? CellOf(screen, cell)
                                                                      : Cell{};
    }
    BlankOrphanHalves(scratch);
    return scratch;
  }
  void WritePlain(std::string_view text);
  // The cursor at the start of the bottom row, and nothing on that row.
  bool AtBlankBottom() const;

  static int PushLine(int cols, const VTermScreenCell* cells, void* user) {
    auto& m = *static_cast<Impl*>(user);
    int used = cols;
    while (used > 0 && Blank(cells[used - 1])) --used;  // the scroll-back drops them anyway
    m.pushed.resize(static_cast<size_t>(used));
    for (int i = 0; i < used; ++i) m.pushed[static_cast<size_t>(i)] = CellOf(m.screen, cells[i]);
    BlankOrphanHalves(m.pushed);
    m.scrollBack.Push(m.pushed);
    m.damage.MarkAll();  // every line under the view moved
    return 1;
  }

  static int Damage(VTermRect rect, void* user) {
    auto& m = *static_cast<Impl*>(user);
    m.damage.MarkRange(m.Kept() + rect.start_row, m.Kept() + rect.end_row);
    return 1;
  }

  static int SetProperty(VTermProp prop, VTermValue* value, void* user) {
    auto& m = *static_cast<Impl*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) m.cursorVisible = value->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) m.altScreen = value->boolean;
    if (prop == VTERM_PROP_MOUSE) m.mouseMode = value->number;
    return 1;
  }

  static void Output(const char* bytes, size_t length, void* user) {
    auto& m = *static_cast<Impl*>(user);
    if (m.toProgram) m.toProgram(std::string_view(bytes, length));
  }
};

ConsoleScreen::ConsoleScreen(int rows, int columns, std::function<void(std::string_view)> toProgram)
    : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.SetSize(rows, columns);
  m.toProgram = std::move(toProgram);
  m.vt = vterm_new(m.rows, m.columns);
  vterm_set_utf8(m.vt, 1);
  vterm_output_set_callback(m.vt, &Impl::Output, &m);
  m.screen = vterm_obtain_screen(m.vt);
  static const VTermScreenCallbacks callbacks = {
      &Impl::Damage, nullptr, nullptr,         &Impl::SetProperty,
      nullptr,       nullptr, &Impl::PushLine, nullptr,
  };
  vterm_screen_set_callbacks(m.screen, &callbacks, &m);
  // A row's damage is told once the writing leaves it, not cell by cell.
  vterm_screen_set_damage_merge(m.screen, VTERM_DAMAGE_ROW);
  vterm_screen_enable_altscreen(m.screen, 1);
  vterm_screen_reset(m.screen, 1);
}

ConsoleScreen::~ConsoleScreen() {
  vterm_free(impl_->vt);
}

void ConsoleScreen::Feed(std::string_view bytes) {
  Impl& m = *impl_;
  m.guarded.clear();
  m.guard.Filter(bytes, m.guarded);
  std::string_view rest = m.guarded;
  if (m.plain) {
    const size_t end =
        std::find_if(rest.begin(), rest.end(),
                     [](char c) { return (c < 0x20 || c > 0x7E) && c != '\r' && c != '\n'; }) -
        rest.begin();
    m.WritePlain(rest.substr(0, end));
    rest.remove_prefix(end);
    m.plain = rest.empty();
  }
  m.Write(rest);
  vterm_screen_flush_damage(m.screen);
}

// A flood of short lines from the bottom row on: of k lines, all but the last rows - 1 would
// only pass over the screen on their way to the scroll-back, one scroll of the whole screen
// each. They go to the scroll-back at once instead, after the rows above the cursor that they
// would have pushed out, and the screen is written afresh with the last of them: the same
// scroll-back, screen and cursor as libvterm would have made of every one of them. It is what
// brings bench/console.sh's `seq` and base64 rows under a tmux pane's time.
void ConsoleScreen::Impl::WritePlain(std::string_view text) {
  if (!AtBlankBottom()) {  // the line the cursor is on ends the usual way
    const size_t end = text.find("\r\n");
    if (end == std::string_view::npos) return Write(text);
    Write(text.substr(0, end + 2));
    text.remove_prefix(end + 2);
    if (!AtBlankBottom()) return Write(text);
  }
  lines.clear();
  size_t at = 0;
  while (true) {
    const size_t cr = text.find_first_of("\r\n", at);
    if (cr == std::string_view::npos || cr + 1 >= text.size() || text[cr] != '\r' ||
        text[cr + 1] != '\n' || cr - at > static_cast<size_t>(columns)) {
      break;
    }
    lines.push_back(text.substr(at, cr - at));
    at = cr + 2;
  }
  const size_t onScreen = static_cast<size_t>(rows - 1);
  // A one-row screen keeps none of them on screen, and libvterm none in the scroll-back either.
  if (onScreen == 0 || lines.size() < 2 * onScreen + 1) return Write(text);
  const size_t passing = lines.size() - onScreen;
  // Those that would fall off the scroll-back's top at once are not kept at all.
  const size_t pushed = onScreen + passing;
  size_t dropped = pushed > kScrollBackLines ? pushed - kScrollBackLines : 0;
  std::vector<Cell> row;
  for (int r = 0; r + 1 < rows; ++r) {
    if (dropped > 0) {
      --dropped;
    } else {
      scrollBack.Push(ScreenRow(r, row));
    }
  }
  for (size_t i = dropped; i < passing; ++i) scrollBack.PushText(lines[i]);
  Write("\x1b[H\x1b[2J");
  const char* last = lines[passing].data();
  Write(std::string_view(last, static_cast<size_t>(text.data() + at - last)));
  damage.MarkAll();
  Write(text.substr(at));
}

bool ConsoleScreen::Impl::AtBlankBottom() const {
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
  if (cursor.row != rows - 1 || cursor.col != 0 || columns < 2) return false;
  for (int column = 0; column < columns; ++column) {
    VTermScreenCell cell;
    if (!vterm_screen_get_cell(screen, VTermPos{rows - 1, column}, &cell) || !Blank(cell)) {
      return false;
    }
  }
  return true;
}

void ConsoleScreen::Resize(int rows, int columns) {
  Impl& m = *impl_;
  m.SetSize(rows, columns);
  vterm_set_size(m.vt, m.rows, m.columns);
  m.damage.MarkAll();
  // libvterm keeps a scrolling region that no longer fits and later scrolls by a negative
  // count; the region goes back to the whole screen, as tmux does on a resize, and the cursor
  // stays where it was (DECSTBM homes it).
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(m.vt), &pos);
  const std::string reset =
      "\x1b[r\x1b[" + std::to_string(pos.row + 1) + ";" + std::to_string(pos.col + 1) + "H";
  vterm_input_write(m.vt, reset.data(), reset.size());
}

int ConsoleScreen::Rows() const {
  return impl_->rows;
}
int ConsoleScreen::Columns() const {
  return impl_->columns;
}
int ConsoleScreen::Lines() const {
  return impl_->Kept() + impl_->rows;
}

std::span<const Cell> ConsoleScreen::Row(int line, std::vector<Cell>& scratch) const {
  const Impl& m = *impl_;
  const int kept = m.Kept();
  if (line < kept) return m.scrollBack.Row(static_cast<size_t>(line), m.columns, scratch);
  return m.ScreenRow(line - kept, scratch);
}

RowDamage& ConsoleScreen::Damage() {
  return impl_->damage;
}

int ConsoleScreen::CursorLine() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &pos);
  return impl_->Kept() + pos.row;
}

int ConsoleScreen::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &pos);
  return std::min(pos.col, impl_->columns - 1);
}

bool ConsoleScreen::CursorVisible() const {
  return impl_->cursorVisible;
}

namespace {

VTermModifier ModifiersOf(const Modifiers& m) {
  return static_cast<VTermModifier>((m.shift ? VTERM_MOD_SHIFT : 0) | (m.alt ? VTERM_MOD_ALT : 0) |
                                    (m.ctrl ? VTERM_MOD_CTRL : 0));
}

}  // namespace

bool ConsoleScreen::WantsMouse() const {
  return impl_->mouseMode != VTERM_PROP_MOUSE_NONE;
}

bool ConsoleScreen::WantsAllMotion() const {
  return impl_->mouseMode == VTERM_PROP_MOUSE_MOVE;
}

bool ConsoleScreen::AlternateScreen() const {
  return impl_->altScreen;
}

void ConsoleScreen::SendMouse(const Mouse& m, int row, int column) {
  if (!WantsMouse()) return;  // libvterm would report in any mode
  const VTermModifier mods = ModifiersOf(m.mods);
  vterm_mouse_move(impl_->vt, row, column, mods);
  switch (m.action) {
    case Mouse::Action::Press:
    case Mouse::Action::Release:
      vterm_mouse_button(impl_->vt, m.button + 1, m.action == Mouse::Action::Press, mods);
      break;
    case Mouse::Action::WheelUp:
    case Mouse::Action::WheelDown:
      vterm_mouse_button(impl_->vt, m.action == Mouse::Action::WheelUp ? 4 : 5, true, mods);
      break;
    case Mouse::Action::Motion:
      break;
  }
}

void ConsoleScreen::Paste(std::string_view text) {
  vterm_keyboard_start_paste(impl_->vt);
  for (size_t at = 0; at < text.size();) {
    const text::Decoded d = text::DecodeOne(text.substr(at));
    at += d.length;
    if (d.ch == U'\n') {
      vterm_keyboard_key(impl_->vt, VTERM_KEY_ENTER, VTERM_MOD_NONE);
    } else {
      vterm_keyboard_unichar(impl_->vt, static_cast<uint32_t>(d.ch), VTERM_MOD_NONE);
    }
  }
  vterm_keyboard_end_paste(impl_->vt);
}

std::string ConsoleScreen::Text(int line, int from, int to) const {
  std::string text;
  std::vector<Cell> scratch;
  const std::span<const Cell> cells = Row(line, scratch);
  for (int column = std::max(from, 0); column < std::min(to, Columns()); ++column) {
    const Cell& cell = cells[static_cast<size_t>(column)];
    if (cell.ch == kWideTail) continue;
    text::AppendUtf8(text, cell.ch);
    if (cell.mark != 0) text::AppendUtf8(text, cell.mark);
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void ConsoleScreen::Type(const Key& key) {
  const VTermModifier mods = ModifiersOf(key.mods);
  if (key.code == KeyCode::Char && key.byte) {
    if (key.mods.alt) impl_->toProgram("\033");
    const char byte = static_cast<char>(key.ch);
    impl_->toProgram(std::string_view(&byte, 1));
    return;
  }
  if (key.code == KeyCode::Char) {
    vterm_keyboard_unichar(impl_->vt, static_cast<uint32_t>(key.ch), mods);
    return;
  }
  if (key.code == KeyCode::Function) {
    vterm_keyboard_key(impl_->vt, static_cast<VTermKey>(VTERM_KEY_FUNCTION(key.function)), mods);
    return;
  }
  static constexpr VTermKey kKeys[] = {
      VTERM_KEY_NONE, VTERM_KEY_ENTER, VTERM_KEY_TAB,  VTERM_KEY_BACKSPACE, VTERM_KEY_ESCAPE,
      VTERM_KEY_UP,   VTERM_KEY_DOWN,  VTERM_KEY_LEFT, VTERM_KEY_RIGHT,     VTERM_KEY_INS,
      VTERM_KEY_DEL,  VTERM_KEY_HOME,  VTERM_KEY_END,  VTERM_KEY_PAGEUP,    VTERM_KEY_PAGEDOWN};
  vterm_keyboard_key(impl_->vt, kKeys[static_cast<int>(key.code)], mods);
}

}  // namespace machine::terminal
