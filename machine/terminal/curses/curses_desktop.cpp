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

std::string_view CursesFrontEnd::Impl::CaptionOf(WindowId id) const {
  if (id == kProgram) return screen->Caption();
  const ConsoleWindow* w = consoles.Find(id);
  return w == nullptr ? std::string_view() : std::string_view(w->Caption());
}

CellRows* CursesFrontEnd::Impl::RowsOf(WindowId id) {
  if (id == kProgram) return screen;
  ConsoleWindow* w = consoles.Find(id);
  return w == nullptr ? nullptr : &w->Screen();
}

CursesFrontEnd::Impl::Scene CursesFrontEnd::Impl::SceneNow() const {
  Scene now;
  for (const Placement& p : wm.ZOrder()) {
    if (!p.minimised) now.frames.emplace_back(p.id, wm.FrameOf(p, COLS, LINES));
  }
  if (const Placement* p = wm.Find(menu.id)) {
    now.menu = LayOutSystemMenu(LayoutOf(*p).frame, COLS, LINES);
  }
  if (dialog != nullptr) {
    now.dialog = LayOutDialog(dialog->text, dialog->caption, dialog->set, COLS, LINES).frame;
  }
  now.columns = COLS;
  now.rows = LINES;
  return now;
}

void CursesFrontEnd::Impl::Paint() {
  if (term == nullptr) return;
  // Layers: the windows by their place in the z-order, then what lies over them all.
  constexpr int kMenuLayer = 30000, kDialogLayer = 30001, kTaskBarLayer = 30002;
  Scene now = SceneNow();
  const bool everything = !sceneDrawn || now != scene;
  if (everything) {
    cover.Reset(COLS, LINES);
    for (size_t i = 0; i < now.frames.size(); ++i) {
      cover.Cover(now.frames[i].second, static_cast<int>(i));
    }
    cover.Cover(now.menu, kMenuLayer);
    cover.Cover(now.dialog, kDialogLayer);
    cover.Cover(Rect{0, LINES - 1, COLS, 1}, kTaskBarLayer);
    werase(stdscr);
    painter.Clip(&cover, CoverMap::kDesktop);
    painter.Desktop(COLS, LINES);
    drawn.clear();
    scene = std::move(now);
    sceneDrawn = true;
  }
  const WindowId focused = wm.Focused();
  int layer = 0;
  for (const Placement& p : wm.ZOrder()) {
    if (p.minimised) continue;
    const Rect& frame = scene.frames[static_cast<size_t>(layer)].second;
    painter.Clip(&cover, layer++);
    CellRows* rows = RowsOf(p.id);
    if (rows == nullptr) continue;
    const int lines = rows->Lines(), columns = rows->Columns();
    const std::string_view caption = CaptionOf(p.id);
    const bool inactive = p.id == kProgram && screen->Inactive();
    const auto [before, fresh] = drawn.try_emplace(p.id);
    Drawn& was = before->second;
    const bool whole = fresh || was.view != p.view;
    const bool newLook = whole || was.caption != caption || was.focused != (p.id == focused) ||
                         was.inactive != inactive || was.maximised != p.maximised ||
                         was.lines != lines || was.columns != columns;
    RowDamage& damage = rows->Damage();
    if (!newLook && !damage.Any()) continue;
    const WindowLayout l = LayOut(frame);
    if (newLook) {
      was = Drawn{
          std::string(caption), p.id == focused, inactive, p.maximised, lines, columns, p.view};
      painter.Frame(l, {caption, was.focused, inactive, p.maximised, lines, columns}, p.view);
    }
    painter.Client(*rows, l.client, p.view, whole ? nullptr : &damage);
    damage.Clear();
  }
  painter.Clip(nullptr, 0);
  const std::vector<WindowId> ids = wm.InOrder();
  size_t focusedButton = ids.size();
  bool taskBarChanged = everything || ids.size() != taskBarDrawn.size();
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == focused) focusedButton = i;
    taskBarChanged = taskBarChanged || taskBarDrawn[i] != CaptionOf(ids[i]);
  }
  if (taskBarChanged || focusedButton != taskBarFocusDrawn) {
    taskBarDrawn.clear();
    for (WindowId id : ids) taskBarDrawn.emplace_back(CaptionOf(id));
    painter.TaskBar(LayOutTaskBar(ids.size(), COLS, LINES), taskBarDrawn, focusedButton, COLS,
                    LINES - 1);
    taskBarFocusDrawn = focusedButton;
  }
  if (const Placement* p = wm.Find(menu.id)) {
    painter.SystemMenu(scene.menu, p->maximised, p->minimised, menu.focus);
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
  int timeout = -1;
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
