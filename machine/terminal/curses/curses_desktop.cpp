#include "machine/terminal/curses/curses_desktop.h"

#include <algorithm>
#include <vector>

#include "machine/terminal/desktop/dialog_layout.h"

namespace machine::terminal {

CursesFrontEnd::Impl::Extent CursesFrontEnd::Impl::ExtentOf(WindowId id) const {
  if (id == kProgram) {
    return Extent{screen->Lines(), screen->Columns(), screen->CursorRow(), screen->CursorColumn(),
                  dialog == nullptr && !screen->Inactive()};
  }
  const ConsoleWindow* w = consoles.Find(id);
  if (w == nullptr) return Extent{};
  const ConsoleScreen& s = w->Screen();
  return Extent{s.Lines(), s.Columns(), s.CursorLine(), s.CursorColumn(),
                dialog == nullptr && w->Running() && s.CursorVisible()};
}

WindowLayout CursesFrontEnd::Impl::LayoutOf(const Placement& p) const {
  return LayOut(wm.FrameOf(p, COLS, LINES));
}

void CursesFrontEnd::Impl::Relayout() {
  for (const Placement& placement : wm.ZOrder()) {
    Placement& p = *wm.Find(placement.id);
    const WindowLayout l = LayoutOf(p);
    if (ConsoleWindow* w = consoles.Find(p.id)) {
      w->Resize(std::max(l.client.height, 1), std::max(l.client.width, 1));
    }
    const Extent e = ExtentOf(p.id);
    p.view = Clamp(p.view, l.client, e.lines, e.columns);
  }
}

void CursesFrontEnd::Impl::Follow(WindowId id) {
  Placement* p = wm.Find(id);
  if (p == nullptr) return;
  const Extent e = ExtentOf(id);
  p->view = terminal::Follow(p->view, e.cursorLine, e.cursorColumn, LayoutOf(*p).client, e.lines,
                             e.columns);
}

void CursesFrontEnd::Impl::FollowCursor() {
  Follow(kProgram);
}

void CursesFrontEnd::Impl::ScrollBy(WindowId id, int rows, int columns) {
  Placement* p = wm.Find(id);
  if (p == nullptr) return;
  const Extent e = ExtentOf(id);
  p->view = Clamp(View{p->view.top + rows, p->view.left + columns}, LayoutOf(*p).client, e.lines,
                  e.columns);
}

std::string CursesFrontEnd::Impl::CaptionOf(WindowId id) const {
  if (id == kProgram) return std::string(screen->Caption());
  const ConsoleWindow* w = consoles.Find(id);
  return w == nullptr ? std::string() : w->Caption();
}

void CursesFrontEnd::Impl::Paint() {
  if (term == nullptr) return;
  painter.Desktop(COLS, LINES);
  const WindowId focused = wm.Focused();
  for (const Placement& p : wm.ZOrder()) {
    if (p.minimised) continue;
    const WindowLayout l = LayoutOf(p);
    const Extent e = ExtentOf(p.id);
    const bool inactive = p.id == kProgram && screen->Inactive();
    painter.Frame(l, {CaptionOf(p.id), p.id == focused, inactive, p.maximised, e.lines, e.columns},
                  p.view);
    if (p.id == kProgram) {
      painter.Client(*screen, l.client, p.view);
    } else if (ConsoleWindow* w = consoles.Find(p.id)) {
      painter.Client(w->Screen(), l.client, p.view);
    }
  }
  const std::vector<WindowId> ids = wm.InOrder();
  std::vector<std::string> labels;
  size_t focusedButton = ids.size();
  for (size_t i = 0; i < ids.size(); ++i) {
    labels.push_back(CaptionOf(ids[i]));
    if (ids[i] == focused) focusedButton = i;
  }
  painter.TaskBar(LayOutTaskBar(ids.size(), COLS, LINES), labels, focusedButton, COLS, LINES - 1);
  if (const Placement* p = wm.Find(menu.id)) {
    painter.SystemMenu(LayOutSystemMenu(LayoutOf(*p).frame, COLS, LINES), p->maximised,
                       p->minimised, menu.focus);
  }
  if (dialog != nullptr) {
    painter.Dialog(LayOutDialog(dialog->text, dialog->caption, dialog->set, COLS, LINES),
                   dialog->caption, dialog->set, dialog->focus);
  }
  bool cursorShown = false;
  if (const Placement* p = wm.Find(focused)) {
    const Extent e = ExtentOf(focused);
    const Rect client = LayoutOf(*p).client;
    const int row = e.cursorLine - p->view.top, column = e.cursorColumn - p->view.left;
    cursorShown =
        e.cursorShown && row >= 0 && row < client.height && column >= 0 && column < client.width;
    if (cursorShown) move(client.y + row, client.x + column);
  }
  curs_set(cursorShown ? 1 : 0);
  wnoutrefresh(stdscr);
  doupdate();
  lastPaint = Clock::now();
}

void CursesFrontEnd::Impl::UpdateConsoles() {
  std::vector<WindowId> ids;
  for (const auto& [id, w] : consoles.All()) ids.push_back(id);
  for (WindowId id : ids) {
    ConsoleWindow& w = *consoles.Find(id);
    const bool news = w.TakeNews();
    if (w.EndedSilently() || (programEnded && !w.Running())) {
      CloseConsole(id);
      continue;
    }
    if (!wm.Has(id)) {
      if (!w.WroteAnything() && w.Running() &&
          Clock::now() - w.StartedAt() < ConsoleWindow::kSilentEnd) {
        continue;
      }
      wm.Add(id, wm.Cascade(ConsoleWindow::kDefaultColumns + 1, ConsoleWindow::kDefaultRows + 2,
                            COLS, LINES));
      Relayout();
    }
    if (news) Follow(id);
  }
}

int CursesFrontEnd::Impl::NextDeadline() const {
  int timeout = consoles.MillisecondsToNextKill();
  for (const auto& [id, w] : consoles.All()) {
    if (wm.Has(id) || !w->Running()) continue;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                          w->StartedAt() + ConsoleWindow::kSilentEnd - Clock::now())
                          .count();
    const int ms = static_cast<int>(std::max<int64_t>(left, 0));
    timeout = timeout < 0 ? ms : std::min(timeout, ms);
  }
  return timeout;
}

void CursesFrontEnd::Impl::CloseConsole(WindowId id) {
  consoles.Close(id);
  wm.Remove(id);
}

void CursesFrontEnd::Impl::CloseWindow(WindowId id) {
  if (id == kProgram) {
    ends->Request(EndRequest::Close);
  } else {
    CloseConsole(id);
  }
}

}  // namespace machine::terminal
