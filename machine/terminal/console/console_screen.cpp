#include "machine/terminal/console/console_screen.h"

#include <vterm.h>

#include <algorithm>
#include <vector>

#include "machine/terminal/console/scroll_back.h"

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

}  // namespace

struct ConsoleScreen::Impl {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  std::function<void(std::string_view)> toProgram;
  ScrollBack scrollBack{kScrollBackLines};
  std::vector<Cell> pushed;  // the line being pushed, in cells
  RowDamage damage;
  bool cursorVisible = true;
  int rows = 0, columns = 0;

  int Kept() const { return static_cast<int>(scrollBack.Size()); }

  static int PushLine(int cols, const VTermScreenCell* cells, void* user) {
    auto& m = *static_cast<Impl*>(user);
    m.pushed.resize(static_cast<size_t>(cols));
    for (int i = 0; i < cols; ++i) m.pushed[static_cast<size_t>(i)] = CellOf(m.screen, cells[i]);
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
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Impl*>(user)->cursorVisible = value->boolean;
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
  m.rows = std::max(rows, 1);
  m.columns = std::max(columns, 1);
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
  vterm_input_write(impl_->vt, bytes.data(), bytes.size());
  vterm_screen_flush_damage(impl_->screen);
}

void ConsoleScreen::Resize(int rows, int columns) {
  Impl& m = *impl_;
  m.rows = std::max(rows, 1);
  m.columns = std::max(columns, 1);
  vterm_set_size(m.vt, m.rows, m.columns);
  m.damage.MarkAll();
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
  scratch.resize(static_cast<size_t>(m.columns));
  for (int column = 0; column < m.columns; ++column) {
    VTermScreenCell cell;
    scratch[static_cast<size_t>(column)] =
        vterm_screen_get_cell(m.screen, VTermPos{line - kept, column}, &cell)
            ? CellOf(m.screen, cell)
            : Cell{};
  }
  return scratch;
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

void ConsoleScreen::TypeCharacter(char32_t ch, bool alt) {
  vterm_keyboard_unichar(impl_->vt, static_cast<uint32_t>(ch),
                         alt ? VTERM_MOD_ALT : VTERM_MOD_NONE);
}

void ConsoleScreen::TypeKey(ConsoleKey key, bool shift, bool ctrl, int function) {
  static constexpr VTermKey kKeys[] = {
      VTERM_KEY_ENTER, VTERM_KEY_TAB,  VTERM_KEY_BACKSPACE, VTERM_KEY_ESCAPE,  VTERM_KEY_UP,
      VTERM_KEY_DOWN,  VTERM_KEY_LEFT, VTERM_KEY_RIGHT,     VTERM_KEY_INS,     VTERM_KEY_DEL,
      VTERM_KEY_HOME,  VTERM_KEY_END,  VTERM_KEY_PAGEUP,    VTERM_KEY_PAGEDOWN};
  const VTermKey code = key == ConsoleKey::Function
                            ? static_cast<VTermKey>(VTERM_KEY_FUNCTION(function))
                            : kKeys[static_cast<int>(key)];
  const int mod = (shift ? VTERM_MOD_SHIFT : 0) | (ctrl ? VTERM_MOD_CTRL : 0);
  vterm_keyboard_key(impl_->vt, code, static_cast<VTermModifier>(mod));
}

}  // namespace machine::terminal
