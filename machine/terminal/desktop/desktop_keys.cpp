#include <algorithm>
#include <optional>
#include <variant>

#include "machine/terminal/desktop/desktop.h"
#include "platform/user16.h"

namespace machine::terminal {

namespace {

bool IsAltF4(const Key& k) {
  return k.code == KeyCode::Function && k.function == 4 && k.mods.alt;
}

bool IsArrow(const Key& k) {
  return k.code == KeyCode::Up || k.code == KeyCode::Down || k.code == KeyCode::Left ||
         k.code == KeyCode::Right;
}

}  // namespace

bool Desktop::Handle(const InputEvent& in) {
  if (messageBox_) {
    const Key* k = std::get_if<Key>(&in);
    if (k != nullptr && IsPlainChar(*k, kCtrlC)) {
      requestEnd_(EndRequest::Interrupt);
    } else if (const std::optional<int16_t> a = AnswerDialog(*messageBox_, in, columns_, rows_)) {
      answer_ = a;
    }
    return true;
  }
  if (question_) return HandleQuestion(in);
  if (menu_.id != kNoWindow) return HandleMenuInput(in);
  if (keyAction_.kind != KeyAction::Kind::None) return HandleKeyAction(in);
  if (const Mouse* m = std::get_if<Mouse>(&in)) return HandleMouse(*m);
  const Key& k = std::get<Key>(in);
  if (HandleDesktopKey(k)) return true;
  if (selection_.marking) return HandleMark(k);
  const WindowId focused = wm_.Focused();
  if (DesktopConsole* c = consoles_.Console(focused)) {
    TypeIntoConsole(focused, *c, k);
    return true;
  }
  if (focused == kProgram) return HandleProgramKey(k);
  beep_ = true;  // no window has the focus
  return true;
}

bool Desktop::HandleDesktopKey(const Key& k) {
  if (prefix_) {
    prefix_ = false;
    return HandlePrefixed(k);
  }
  if (IsPlainChar(k, kPrefixKey)) {
    prefix_ = true;
    return true;
  }
  if (k.code == KeyCode::Char && k.ch == U' ' && k.mods.alt) {
    Open(wm_.Focused());
    return true;
  }
  if (k.code == KeyCode::Tab && k.mods.alt) {
    wm_.FocusNext(k.mods.shift);
    return true;
  }
  if (k.code == KeyCode::Escape && k.mods.alt) {
    wm_.SendToBack(wm_.Focused());
    return true;
  }
  if (IsPlainChar(k, kCtrlL)) redraw_ = true;  // and it goes on to the window's program
  return false;
}

bool Desktop::HandlePrefixed(const Key& k) {
  if (IsPlainChar(k, kPrefixKey)) return false;  // typed twice: the program gets it
  if (k.code == KeyCode::Tab || IsPlainChar(k, U'n') || IsPlainChar(k, U'p')) {
    wm_.FocusNext(k.mods.shift || IsPlainChar(k, U'p'));
  } else if (IsPlainChar(k, U' ')) {
    Open(wm_.Focused());
  } else if (IsPlain(k, KeyCode::Escape)) {
    wm_.SendToBack(wm_.Focused());
  } else {
    beep_ = true;
  }
  return true;
}

void Desktop::Open(WindowId id) {
  const Placement* p = wm_.Find(id);
  if (p == nullptr) {
    beep_ = true;
    return;
  }
  wm_.Raise(id);
  const MenuItems items = SystemMenuOf(id);
  menu_ = Menu{id, NextEnabledItem(items, items.size() - 1, false, p->maximised, false), false, 0};
}

MenuItems Desktop::SystemMenuOf(WindowId id) const {
  if (id == kProgram && openTrace_) return kProgramMenu;
  return kSystemMenu;
}

bool Desktop::HandleMenuInput(const InputEvent& in) {
  Placement* p = wm_.Find(menu_.id);
  if (p == nullptr) {
    menu_ = Menu{};
    return true;
  }
  const bool maximised = p->maximised, minimised = p->minimised;
  const MenuItems systemItems = SystemMenuOf(menu_.id);
  const Rect systemBox = LayOutSystemMenu(LayoutOf(*p).frame, systemItems, columns_, rows_);
  const MenuItems items = menu_.edit ? MenuItems(kEditMenu) : systemItems;
  size_t& focus = menu_.edit ? menu_.editFocus : menu_.focus;
  std::optional<MenuCommand> chosen;
  if (const Mouse* m = std::get_if<Mouse>(&in)) {
    if (m->action != Mouse::Action::Press) return true;
    if (menu_.edit) {
      const Rect editBox = LayOutEditMenu(systemBox, columns_, rows_);
      if (const std::optional<size_t> at = MenuItemAt(editBox, m->x, m->y))
        chosen = kEditMenu[*at].command;
    }
    if (!chosen) {
      if (const std::optional<size_t> at = MenuItemAt(systemBox, m->x, m->y))
        chosen = systemItems[*at].command;
    }
    if (!chosen) {
      menu_ = Menu{};  // a click elsewhere closes the menu
      return true;
    }
  } else if (const Key& k = std::get<Key>(in); k.code == KeyCode::Up || k.code == KeyCode::Down) {
    focus = NextEnabledItem(items, focus, k.code == KeyCode::Up, maximised, minimised);
  } else if (IsEnter(k) || (k.code == KeyCode::Right && !menu_.edit)) {
    if (IsEnter(k) || items[focus].command == MenuCommand::Edit) chosen = items[focus].command;
  } else if (menu_.edit && (k.code == KeyCode::Escape || k.code == KeyCode::Left)) {
    menu_.edit = false;  // back to the system menu
  } else if (k.code == KeyCode::Escape) {
    menu_ = Menu{};
  } else if (k.code == KeyCode::Char) {
    if (const std::optional<size_t> i = MenuItemByLetter(items, k.ch, maximised, minimised))
      chosen = items[*i].command;
  }
  if (chosen && MenuItemEnabled(*chosen, maximised, minimised)) {
    if (*chosen == MenuCommand::Edit) {
      menu_.edit = true;
      menu_.editFocus = 0;
      return true;
    }
    const WindowId id = menu_.id;
    menu_ = Menu{};
    Choose(*chosen, id);
  }
  return true;
}

void Desktop::Choose(MenuCommand command, WindowId id) {
  Placement* p = wm_.Find(id);
  if (p == nullptr) return;
  switch (command) {
    case MenuCommand::Restore:
      p->maximised = false;
      wm_.Raise(id);
      break;
    case MenuCommand::Move:
    case MenuCommand::Size:
      p->wanted = wm_.FrameOf(*p, columns_, rows_);
      keyAction_ = KeyAction{
          command == MenuCommand::Move ? KeyAction::Kind::Move : KeyAction::Kind::Size, id};
      break;
    case MenuCommand::Minimise:
      wm_.Minimise(id);
      break;
    case MenuCommand::Maximise:
      p->maximised = true;
      wm_.Raise(id);
      break;
    case MenuCommand::Close:
      CloseWindow(id);
      return;
    case MenuCommand::Edit:
      return;  // a submenu, opened by the menu itself
    case MenuCommand::Mark:
      StartMark(id);
      return;
    case MenuCommand::Copy:
      Copy(id);
      return;
    case MenuCommand::Paste:
      Paste(id);
      return;
    case MenuCommand::SelectAll:
      SelectAll(id);
      return;
    case MenuCommand::Scroll:
      keyAction_ = KeyAction{KeyAction::Kind::Scroll, id};
      return;
    case MenuCommand::RelayTrace:
      if (openTrace_) openTrace_();
      return;
  }
  Relayout();
}

bool Desktop::HandleKeyAction(const InputEvent& in) {
  Placement* p = wm_.Find(keyAction_.id);
  const Key* k = std::get_if<Key>(&in);
  if (p == nullptr || (k != nullptr && (IsEnter(*k) || k->code == KeyCode::Escape))) {
    keyAction_ = KeyAction{};
    return true;
  }
  if (k == nullptr) return true;
  if (keyAction_.kind == KeyAction::Kind::Scroll) {
    const int page = PageOf(keyAction_.id);
    const int rows = k->code == KeyCode::Up         ? -1
                     : k->code == KeyCode::Down     ? 1
                     : k->code == KeyCode::PageUp   ? -page
                     : k->code == KeyCode::PageDown ? page
                                                    : 0;
    const int columns = k->code == KeyCode::Left ? -1 : k->code == KeyCode::Right ? 1 : 0;
    ScrollBy(keyAction_.id, rows, columns);
    return true;
  }
  if (!IsArrow(*k)) return true;
  const int dx = k->code == KeyCode::Left ? -1 : k->code == KeyCode::Right ? 1 : 0;
  const int dy = k->code == KeyCode::Up ? -1 : k->code == KeyCode::Down ? 1 : 0;
  const Rect f = wm_.FrameOf(*p, columns_, rows_);
  p->wanted = keyAction_.kind == KeyAction::Kind::Move
                  ? Rect{f.x + dx, f.y + dy, f.width, f.height}
                  : SizedFrame(f, Edges{false, true, false, true}, dx, dy);
  Relayout();
  return true;
}

bool Desktop::HandleQuestion(const InputEvent& in) {
  const std::optional<int16_t> answer = AnswerDialog(question_->dialog, in, columns_, rows_);
  if (!answer) return true;
  const WindowId id = question_->id;
  question_.reset();
  if (*answer == platform::IDYES) CloseNow(id);
  return true;
}

bool Desktop::IsCloseKey(const Key& k) {
  return IsPlain(k, KeyCode::Escape) || IsPlainChar(k, U'q') || IsPlainChar(k, U'Q') ||
         IsEnter(k) || IsAltF4(k);
}

void Desktop::TypeIntoConsole(WindowId id, DesktopConsole& c, const Key& k) {
  const bool page = k.code == KeyCode::PageUp || k.code == KeyCode::PageDown;
  if (page && (k.mods.shift || !c.Running())) {
    ScrollBy(id, k.code == KeyCode::PageUp ? -PageOf(id) : PageOf(id), 0);
    return;
  }
  if (!c.Running()) {
    if (IsCloseKey(k)) {
      CloseNow(id);
    } else {
      beep_ = true;  // its program has gone: the caption says how to close it
    }
    return;
  }
  if (IsAltF4(k)) {
    CloseWindow(id);
    return;
  }
  c.Type(k);
  Follow(id);  // typing brings the view back to the cursor, as a terminal does
}

bool Desktop::HandleProgramKey(const Key& k) {
  if (Finished(kProgram) && (IsCloseKey(k) || IsPlainChar(k, kCtrlC))) {
    CloseNow(kProgram);
    return true;
  }
  if (k.code == KeyCode::Char) {
    if (!IsPlainChar(k, kCtrlC)) return false;
    requestEnd_(EndRequest::Interrupt);
    return true;
  }
  if (IsAltF4(k)) {
    CloseWindow(kProgram);
    return true;
  }
  switch (k.code) {
    case KeyCode::PageUp:
      ScrollBy(kProgram, -PageOf(kProgram), 0);
      return true;
    case KeyCode::PageDown:
      ScrollBy(kProgram, PageOf(kProgram), 0);
      return true;
    default:  // the arrows, Home, End and Delete edit the line typed at a prompt
      return false;
  }
}

}  // namespace machine::terminal
