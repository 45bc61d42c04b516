#include "machine/terminal/curses/curses_desktop.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace machine::terminal {

bool CursesFrontEnd::Impl::HandleDesktopInput(const Input& in) {
  if (menu.id != kNoWindow) return HandleMenuInput(in);
  if (keyAction.kind != KeyAction::None) return HandleKeyAction(in);
  if (in.kind == Input::Mouse) return HandleMouse(in.mouse);
  if (IsAltSpace(in)) {
    OpenMenu(wm.Focused());
    return true;
  }
  if (in.kind == Input::Key && (in.key == kF6 || in.key == kShiftF6)) {
    wm.FocusNext(in.key == kShiftF6);
    return true;
  }
  if (in.kind == Input::Text && in.ch == kCtrlL) {
    clearok(curscr, TRUE);
    Paint();
  }
  const WindowId focused = wm.Focused();
  if (ConsoleWindow* w = consoles.Find(focused)) {
    TypeIntoConsole(focused, *w, in);
    return true;
  }
  if (in.kind == Input::Text && in.ch == kCtrlL) return true;
  return HandleProgramKey(in);
}

bool CursesFrontEnd::Impl::IsAltSpace(const Input& in) {
  if (in.kind != Input::Text || in.ch != kEsc) return false;
  wint_t next;
  const int kind = Read(next);
  if (kind == OK && next == L' ') return true;
  Unread(kind, next);
  return false;
}

void CursesFrontEnd::Impl::OpenMenu(WindowId id) {
  const Placement* p = wm.Find(id);
  if (p == nullptr) return;
  wm.Raise(id);
  menu = Menu{id, NextEnabledItem(kSystemMenu.size() - 1, false, p->maximised, false)};
}

bool CursesFrontEnd::Impl::HandleMenuInput(const Input& in) {
  Placement* p = wm.Find(menu.id);
  if (p == nullptr) {
    menu = Menu{};
    return true;
  }
  const bool maximised = p->maximised, minimised = p->minimised;
  std::optional<size_t> chosen;
  if (in.kind == Input::Mouse) {
    if (!(in.mouse.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED))) return true;
    const std::optional<size_t> at =
        MenuItemAt(LayOutSystemMenu(LayoutOf(*p).frame, COLS, LINES), in.mouse.x, in.mouse.y);
    if (!at) {
      menu = Menu{};  // a click elsewhere closes the menu
      return true;
    }
    chosen = at;
  } else if (in.kind == Input::Key && (in.key == KEY_UP || in.key == KEY_DOWN)) {
    menu.focus = NextEnabledItem(menu.focus, in.key == KEY_UP, maximised, minimised);
  } else if (IsEnter(in)) {
    chosen = menu.focus;
  } else if (in.kind == Input::Text && in.ch == kEsc) {
    menu = Menu{};
  } else if (in.kind == Input::Text) {
    chosen = MenuItemByLetter(in.ch, maximised, minimised);
  }
  if (chosen && MenuItemEnabled(kSystemMenu[*chosen].command, maximised, minimised)) {
    const WindowId id = menu.id;
    menu = Menu{};
    Choose(kSystemMenu[*chosen].command, id);
  }
  return true;
}

void CursesFrontEnd::Impl::Choose(MenuCommand command, WindowId id) {
  Placement* p = wm.Find(id);
  if (p == nullptr) return;
  switch (command) {
    case MenuCommand::Restore:
      p->maximised = false;
      wm.Raise(id);
      break;
    case MenuCommand::Move:
    case MenuCommand::Size:
      p->wanted = wm.FrameOf(*p, COLS, LINES);
      keyAction = KeyAction{command == MenuCommand::Move ? KeyAction::Move : KeyAction::Size, id};
      break;
    case MenuCommand::Minimise:
      wm.Minimise(id);
      break;
    case MenuCommand::Maximise:
      p->maximised = true;
      wm.Raise(id);
      break;
    case MenuCommand::Close:
      CloseWindow(id);
      return;
  }
  Relayout();
}

bool CursesFrontEnd::Impl::HandleKeyAction(const Input& in) {
  Placement* p = wm.Find(keyAction.id);
  if (p == nullptr || IsEnter(in) || (in.kind == Input::Text && in.ch == kEsc)) {
    keyAction = KeyAction{};
    return true;
  }
  if (in.kind != Input::Key) return true;
  const int dx = in.key == KEY_LEFT ? -1 : in.key == KEY_RIGHT ? 1 : 0;
  const int dy = in.key == KEY_UP ? -1 : in.key == KEY_DOWN ? 1 : 0;
  const Rect f = wm.FrameOf(*p, COLS, LINES);
  p->wanted = keyAction.kind == KeyAction::Move
                  ? Rect{f.x + dx, f.y + dy, f.width, f.height}
                  : SizedFrame(f, Edges{false, true, false, true}, dx, dy);
  Relayout();
  return true;
}

void CursesFrontEnd::Impl::TypeIntoConsole(WindowId id, ConsoleWindow& w, const Input& in) {
  const int page = std::max(LayoutOf(*wm.Find(id)).client.height, 1);
  ConsoleScreen& s = w.Screen();
  if (in.kind == Input::Text) {
    s.TypeCharacter(in.ch);
  } else if (in.kind == Input::Byte) {
    w.Type(std::string(1, static_cast<char>(in.ch)));
  } else if (in.key == KEY_SPREVIOUS) {
    ScrollBy(id, -page, 0);
    return;
  } else if (in.key == KEY_SNEXT) {
    ScrollBy(id, page, 0);
    return;
  } else if (in.key == kAltF4) {
    CloseConsole(id);
    return;
  } else if (in.key >= KEY_F(1) && in.key <= KEY_F(24)) {
    const int n = in.key - KEY_F0;
    s.TypeKey(ConsoleKey::Function, n > 12, false, n > 12 ? n - 12 : n);
  } else {
    static constexpr std::pair<int, ConsoleKey> kKeys[] = {
        {KEY_ENTER, ConsoleKey::Enter},  {KEY_BACKSPACE, ConsoleKey::Backspace},
        {KEY_UP, ConsoleKey::Up},        {KEY_DOWN, ConsoleKey::Down},
        {KEY_LEFT, ConsoleKey::Left},    {KEY_RIGHT, ConsoleKey::Right},
        {KEY_IC, ConsoleKey::Insert},    {KEY_DC, ConsoleKey::Delete},
        {KEY_HOME, ConsoleKey::Home},    {KEY_END, ConsoleKey::End},
        {KEY_PPAGE, ConsoleKey::PageUp}, {KEY_NPAGE, ConsoleKey::PageDown},
        {KEY_BTAB, ConsoleKey::Tab},     {KEY_SR, ConsoleKey::Up},
        {KEY_SF, ConsoleKey::Down},      {KEY_SLEFT, ConsoleKey::Left},
        {KEY_SRIGHT, ConsoleKey::Right},
    };
    const bool shift = in.key == KEY_BTAB || in.key == KEY_SR || in.key == KEY_SF ||
                       in.key == KEY_SLEFT || in.key == KEY_SRIGHT;
    for (const auto& [code, key] : kKeys) {
      if (code == in.key) s.TypeKey(key, shift);
    }
  }
  Follow(id);  // typing brings the view back to the cursor, as a terminal does
  w.SendInput();
}

bool CursesFrontEnd::Impl::HandleProgramKey(const Input& in) {
  if (in.kind == Input::Byte) return false;
  if (in.kind == Input::Text) {
    if (in.ch != kCtrlC) return false;
    ends->Request(EndRequest::Interrupt);
    return true;
  }
  const Placement* p = wm.Find(kProgram);
  const int page = p == nullptr ? 1 : std::max(LayoutOf(*p).client.height, 1);
  switch (in.key) {
    case KEY_PPAGE:
    case KEY_SPREVIOUS:
      ScrollBy(kProgram, -page, 0);
      return true;
    case KEY_NPAGE:
    case KEY_SNEXT:
      ScrollBy(kProgram, page, 0);
      return true;
    case KEY_BREAK:
      ends->Request(EndRequest::Interrupt);
      return true;
    case kAltF4:
      ends->Request(EndRequest::Close);
      return true;
    default:
      return false;
  }
}

}  // namespace machine::terminal
