#include "machine/terminal/console/console_screen.h"

#include "machine/text/utf8.h"

#include <vterm.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "machine/terminal/console/vt_guard.h"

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

ConsoleCell CellOf(const VTermScreen* screen, const VTermScreenCell& c) {
  ConsoleCell cell;
  if (c.chars[0] == kWideRightHalf) {
    cell.width = 0;
    return cell;
  }
  cell.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  cell.mark = c.chars[0] == 0 ? 0 : static_cast<char32_t>(c.chars[1]);
  cell.width = static_cast<uint8_t>(std::clamp<int>(c.width, 0, 2));
  cell.bold = c.attrs.bold;
  cell.underline = c.attrs.underline != 0;
  cell.reverse = c.attrs.reverse;
  cell.foreground = ColourOf(screen, c.fg, true);
  cell.background = ColourOf(screen, c.bg, false);
  return cell;
}

}  // namespace

struct ConsoleScreen::Impl {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  std::function<void(std::string_view)> toProgram;
  std::deque<std::vector<ConsoleCell>> scrollBack;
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

  static int PushLine(int cols, const VTermScreenCell* cells, void* user) {
    auto& m = *static_cast<Impl*>(user);
    std::vector<ConsoleCell> line;
    line.reserve(static_cast<size_t>(cols));
    for (int i = 0; i < cols; ++i) line.push_back(CellOf(m.screen, cells[i]));
    m.scrollBack.push_back(std::move(line));
    if (m.scrollBack.size() > kScrollBackLines) m.scrollBack.pop_front();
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
      nullptr, nullptr, nullptr, &Impl::SetProperty, nullptr, nullptr, &Impl::PushLine, nullptr,
  };
  vterm_screen_set_callbacks(m.screen, &callbacks, &m);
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
  vterm_input_write(m.vt, m.guarded.data(), m.guarded.size());
}

void ConsoleScreen::Resize(int rows, int columns) {
  Impl& m = *impl_;
  m.SetSize(rows, columns);
  vterm_set_size(m.vt, m.rows, m.columns);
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
  return static_cast<int>(impl_->scrollBack.size()) + impl_->rows;
}

ConsoleCell ConsoleScreen::At(int line, int column) const {
  const Impl& m = *impl_;
  const int kept = static_cast<int>(m.scrollBack.size());
  if (line < kept) {
    const std::vector<ConsoleCell>& cells = m.scrollBack[static_cast<size_t>(line)];
    return column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)]
                                                   : ConsoleCell{};
  }
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(m.screen, VTermPos{line - kept, column}, &cell)) return ConsoleCell{};
  return CellOf(m.screen, cell);
}

int ConsoleScreen::CursorLine() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &pos);
  return static_cast<int>(impl_->scrollBack.size()) + pos.row;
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
  for (int column = from; column < std::min(to, Columns()); ++column) {
    const ConsoleCell cell = At(line, column);
    if (cell.width == 0) continue;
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
