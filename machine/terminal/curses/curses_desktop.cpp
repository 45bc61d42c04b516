#include "machine/terminal/curses/curses_desktop.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "machine/terminal/curses/osc52.h"
#include "machine/terminal/desktop/dialog_layout.h"

namespace machine::terminal {

void CursesFrontEnd::Impl::Paint() {
  if (term == nullptr) return;
  if (desktop.TakeRedraw()) clearok(curscr, TRUE);
  const WindowManager& wm = desktop.Windows();
  const int columns = desktop.Columns(), rows = desktop.Rows();
  painter.Desktop(columns, rows);
  const WindowId focused = wm.Focused();
  for (const Placement& p : wm.ZOrder()) {
    if (p.minimised) continue;
    const WindowLayout l = desktop.LayoutOf(p);
    const Extent e = desktop.ExtentOf(p.id);
    painter.Frame(l,
                  {desktop.CaptionOf(p.id), p.id == focused, desktop.Finished(p.id), p.maximised,
                   e.lines, e.columns},
                  p.view);
    if (p.id == kProgram) {
      painter.Client(*screen, l.client, p.view);
    } else if (const ConsoleScreen* s = consoles.ScreenOf(p.id)) {
      painter.Client(*s, l.client, p.view);
    }
  }
  const Desktop::TaskBar bar = desktop.TaskBarLayout();
  size_t focusedButton = bar.ids.size();
  for (size_t i = 0; i < bar.ids.size(); ++i)
    if (bar.ids[i] == focused) focusedButton = i;
  painter.TaskBar(bar.buttons, bar.labels, focusedButton, columns, rows - 1);
  painter.Notice(bar.more, bar.moreText);
  painter.Notice(bar.noticeAt, bar.notice);
  if (const std::optional<Rect> selected = desktop.SelectionOnScreen()) painter.Invert(*selected);
  const Desktop::Menu& menu = desktop.OpenMenu();
  if (const Placement* p = wm.Find(menu.id)) {
    const MenuItems items = desktop.SystemMenuOf(menu.id);
    const Rect box = LayOutSystemMenu(desktop.LayoutOf(*p).frame, items, columns, rows);
    painter.Menu(box, items, p->maximised, p->minimised, menu.focus);
    if (menu.edit) {
      painter.Menu(LayOutEditMenu(box, columns, rows), kEditMenu, p->maximised, p->minimised,
                   menu.editFocus);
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
