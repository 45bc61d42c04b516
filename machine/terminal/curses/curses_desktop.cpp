#include "machine/terminal/curses/curses_desktop.h"

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "machine/terminal/curses/osc52.h"
#include "machine/terminal/desktop/dialog_layout.h"

namespace machine::terminal {

CellRows* CursesFrontEnd::Impl::RowsOf(WindowId id) {
  if (id == kProgram) return screen;
  return consoles.ScreenOf(id);
}

CursesFrontEnd::Impl::Scene CursesFrontEnd::Impl::SceneNow() const {
  const WindowManager& wm = desktop.Windows();
  Scene now;
  now.columns = desktop.Columns();
  now.rows = desktop.Rows();
  now.frames.reserve(wm.ZOrder().size());
  for (const Placement& p : wm.ZOrder()) {
    if (!p.minimised) now.frames.emplace_back(p.id, wm.FrameOf(p, now.columns, now.rows));
  }
  const Desktop::Menu& menu = desktop.OpenMenu();
  if (const Placement* p = wm.Find(menu.id)) {
    now.menu = LayOutSystemMenu(desktop.LayoutOf(*p).frame, desktop.SystemMenuOf(menu.id),
                                now.columns, now.rows);
    if (menu.edit) now.editMenu = LayOutEditMenu(now.menu, now.columns, now.rows);
  }
  if (const Dialog* d = desktop.ShownDialog()) {
    now.dialog = LayOutDialog(d->text, d->caption, d->set, now.columns, now.rows).frame;
  }
  now.selection = desktop.SelectionOnScreen();
  return now;
}

void CursesFrontEnd::Impl::Paint() {
  if (term == nullptr) return;
  if (desktop.TakeRedraw()) {
    clearok(curscr, TRUE);
    sceneDrawn = false;
  }
  const WindowManager& wm = desktop.Windows();
  const int columns = desktop.Columns(), rows = desktop.Rows();
  // Layers: the windows by their place in the z-order, then what lies over them all.
  constexpr int kMenuLayer = 30000, kDialogLayer = 30001, kTaskBarLayer = 30002;
  Scene now = SceneNow();
  const bool everything = !sceneDrawn || now != scene;
  if (everything) {
    cover.Reset(columns, rows);
    for (size_t i = 0; i < now.frames.size(); ++i) {
      cover.Cover(now.frames[i].second, static_cast<int>(i));
    }
    cover.Cover(now.menu, kMenuLayer);
    cover.Cover(now.editMenu, kMenuLayer);
    cover.Cover(now.dialog, kDialogLayer);
    cover.Cover(Rect{0, rows - 1, columns, 1}, kTaskBarLayer);
    werase(stdscr);
    painter.Clip(&cover, CoverMap::kDesktop);
    painter.Desktop(columns, rows);
    drawn.assign(now.frames.size(), Drawn{});
    scene = std::move(now);
    sceneDrawn = true;
  }
  const WindowId focused = wm.Focused();
  const std::set<WindowId> changed = desktop.TakeChangedWindows();
  int layer = 0;
  for (const Placement& p : wm.ZOrder()) {
    if (p.minimised) continue;
    const Rect& frame = scene.frames[static_cast<size_t>(layer)].second;
    const int clipLayer = layer++;
    Drawn& was = drawn[static_cast<size_t>(clipLayer)];  // the scene is the same: so are its layers
    const bool whole = !was.drawn || was.view != p.view;
    // A console looks as it did unless it changed or its place did: the others cost nothing.
    if (!whole && p.id != kProgram && !changed.contains(p.id) && was.focused == (p.id == focused) &&
        was.maximised == p.maximised) {
      continue;
    }
    painter.Clip(&cover, clipLayer);
    CellRows* buffer = RowsOf(p.id);
    if (buffer == nullptr) continue;
    const Extent e = desktop.ExtentOf(p.id);
    std::string caption = desktop.CaptionOf(p.id);
    const bool finished = desktop.Finished(p.id);
    const bool newLook = whole || was.caption != caption || was.focused != (p.id == focused) ||
                         was.finished != finished || was.maximised != p.maximised ||
                         was.lines != e.lines || was.columns != e.columns;
    RowDamage& damage = buffer->Damage();
    if (!newLook && !damage.Any()) continue;
    const WindowLayout l = LayOut(frame);
    if (newLook) {
      was = Drawn{std::move(caption), true,    p.id == focused, finished,
                  p.maximised,        e.lines, e.columns,       p.view};
      painter.Frame(l, {was.caption, was.focused, finished, p.maximised, e.lines, e.columns},
                    p.view);
    }
    painter.Client(*buffer, l.client, p.view, whole ? nullptr : &damage);
    damage.Clear();
  }
  painter.Clip(nullptr, 0);
  // The task bar follows from the windows, the consoles' ends, the program's caption and the
  // last start's outcome: when none of them changed it is as drawn.
  std::string programCaption = desktop.CaptionOf(kProgram);
  if (everything || wm.Version() != barVersion || desktop.EndsSeen() != barEnds ||
      programCaption != barCaption || consoles.LastStart() != noticeDrawn) {
    Desktop::TaskBar bar = desktop.TaskBarLayout();
    size_t focusedButton = bar.ids.size();
    for (size_t i = 0; i < bar.ids.size(); ++i)
      if (bar.ids[i] == focused) focusedButton = i;
    if (everything || focusedButton != barFocusDrawn || bar.ids != barDrawn.ids ||
        bar.buttons != barDrawn.buttons || bar.labels != barDrawn.labels ||
        bar.more != barDrawn.more || bar.moreText != barDrawn.moreText ||
        bar.noticeAt != barDrawn.noticeAt || bar.notice != noticeDrawn) {
      painter.TaskBar(bar.buttons, bar.labels, focusedButton, columns, rows - 1);
      painter.Notice(bar.more, bar.moreText);
      painter.Notice(bar.noticeAt, bar.notice);
      noticeDrawn = bar.notice;
      barFocusDrawn = focusedButton;
      barDrawn = std::move(bar);
    }
    barVersion = wm.Version();
    barEnds = desktop.EndsSeen();
    barCaption = std::move(programCaption);
  }
  if (scene.selection) painter.Invert(*scene.selection);
  const Desktop::Menu& menu = desktop.OpenMenu();
  if (const Placement* p = wm.Find(menu.id)) {
    painter.Menu(scene.menu, desktop.SystemMenuOf(menu.id), p->maximised, p->minimised, menu.focus);
    if (menu.edit) {
      painter.Menu(scene.editMenu, kEditMenu, p->maximised, p->minimised, menu.editFocus);
    }
  }
  if (const Dialog* d = desktop.ShownDialog()) {
    painter.Dialog(LayOutDialog(d->text, d->caption, d->set, columns, rows), d->caption, d->set,
                   d->focus);
  }
  bool cursorShown = false;
  if (const Placement* p = wm.Find(focused)) {
    const Extent e = desktop.ExtentOf(focused);
    const Rect client = desktop.LayoutOf(*p).client;
    const int row = e.cursorLine - p->view.top, column = e.cursorColumn - p->view.left;
    cursorShown =
        e.cursorShown && row >= 0 && row < client.height && column >= 0 && column < client.width;
    if (cursorShown) move(client.y + row, client.x + column);
  }
  curs_set(cursorShown ? 1 : 0);
  wnoutrefresh(stdscr);
  doupdate();
  if (desktop.WantsAllMotion() != allMotion) {
    allMotion = !allMotion;
    std::fputs(allMotion ? "\033[?1003h" : "\033[?1003l", stdout);
    std::fflush(stdout);
  }
  if (const std::optional<std::string> copied = desktop.TakeCopied()) {
    // The host terminal's clipboard (tmux with set-clipboard, xterm and most others take it).
    std::fputs(Osc52(*copied).c_str(), stdout);
    std::fflush(stdout);
  }
  lastPaint = Clock::now();
}

}  // namespace machine::terminal
