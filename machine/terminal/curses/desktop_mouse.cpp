#include "machine/terminal/curses/curses_desktop.h"

#include <algorithm>
#include <vector>

namespace machine::terminal {

namespace {

constexpr int kWheelLines = 3;

}  // namespace

bool CursesFrontEnd::Impl::HandleMouse(const MEVENT& m) {
  const bool press = (m.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) != 0;
  const bool release = (m.bstate & (BUTTON1_RELEASED | BUTTON1_CLICKED)) != 0;
  if (m.bstate & (BUTTON4_PRESSED | BUTTON5_PRESSED)) {
    const WindowId under = wm.At(m.x, m.y, COLS, LINES);
    ScrollBy(under, m.bstate & BUTTON4_PRESSED ? -kWheelLines : kWheelLines, 0);
  }
  if (press) Press(m.x, m.y);
  if (drag.kind != Drag::None && !press) DragTo(m.x, m.y);
  if (release) Release(m.x, m.y);
  return true;
}

void CursesFrontEnd::Impl::Press(int x, int y) {
  drag = Drag{};
  const WindowId id = wm.At(x, y, COLS, LINES);
  if (id == kNoWindow) {
    if (y == LINES - 1) {
      PressTaskBar(x);
    } else {
      PressEdge(x, y);
    }
    return;
  }
  wm.Raise(id);
  Placement& p = *wm.Find(id);
  const WindowLayout l = LayoutOf(p);
  const Extent e = ExtentOf(id);
  const Hit hit = HitTest(l, p.view, e.lines, e.columns, x, y);
  drag = Drag{Drag::None, id, x, y, l.frame, p.view, hit, Edges{}};
  const int pageRows = std::max(l.client.height, 1);
  const int pageColumns = std::max(l.client.width, 1);
  switch (hit) {
    case Hit::CloseBox:
    case Hit::MinimiseBox:
    case Hit::MaximiseBox:
      drag.kind = Drag::Box;
      break;
    case Hit::Caption:
      if (!p.maximised) drag.kind = Drag::Move;
      break;
    case Hit::SizeGrip:
      if (!p.maximised) drag.kind = Drag::Size;
      drag.edges = Edges{false, true, false, true};
      break;
    case Hit::SystemMenuBox:
      OpenMenu(id);
      break;
    case Hit::LineUp:
      ScrollBy(id, -1, 0);
      break;
    case Hit::LineDown:
      ScrollBy(id, 1, 0);
      break;
    case Hit::PageUp:
    case Hit::PageDown:
      if (OnThumb(l.verticalBar, true,
                  ThumbOf(l.verticalBar.height - 2, e.lines, l.client.height, p.view.top), y)) {
        drag.kind = Drag::VerticalThumb;
      } else {
        ScrollBy(id, hit == Hit::PageUp ? -pageRows : pageRows, 0);
      }
      break;
    case Hit::PageLeft:
    case Hit::PageRight:
      if (OnThumb(l.horizontalBar, false,
                  ThumbOf(l.horizontalBar.width - 2, e.columns, l.client.width, p.view.left), x)) {
        drag.kind = Drag::HorizontalThumb;
      } else {
        ScrollBy(id, 0, hit == Hit::PageLeft ? -pageColumns : pageColumns);
      }
      break;
    case Hit::ColumnLeft:
      ScrollBy(id, 0, -1);
      break;
    case Hit::ColumnRight:
      ScrollBy(id, 0, 1);
      break;
    case Hit::Client:
    case Hit::Desktop:
      break;
  }
}

bool CursesFrontEnd::Impl::OnThumb(const Rect& bar, bool vertical, Thumb thumb, int at) {
  const int offset = (vertical ? at - bar.y : at - bar.x) - 1;
  return thumb.length > 0 && offset >= thumb.start && offset < thumb.start + thumb.length;
}

void CursesFrontEnd::Impl::PressEdge(int x, int y) {
  const std::vector<Placement>& order = wm.ZOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (it->minimised || it->maximised) continue;
    const Rect frame = wm.FrameOf(*it, COLS, LINES);
    const Edges edges = EdgesAt(frame, x, y);
    if (!edges.Any()) continue;
    const WindowId id = it->id;
    wm.Raise(id);
    drag = Drag{Drag::Size, id, x, y, frame, wm.Find(id)->view, Hit::Desktop, edges};
    return;
  }
}

void CursesFrontEnd::Impl::PressTaskBar(int x) {
  const std::vector<WindowId> ids = wm.InOrder();
  const std::vector<Rect> buttons = LayOutTaskBar(ids.size(), COLS, LINES);
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i].Contains(x, LINES - 1)) wm.Raise(ids[i]);
  }
}

void CursesFrontEnd::Impl::DragTo(int x, int y) {
  Placement* p = wm.Find(drag.id);
  if (p == nullptr) return;
  const Rect& f = drag.frame;
  const int dx = x - drag.x, dy = y - drag.y;
  const Extent e = ExtentOf(drag.id);
  const WindowLayout l = LayoutOf(*p);
  switch (drag.kind) {
    case Drag::Move:
      p->wanted = Rect{f.x + dx, f.y + dy, f.width, f.height};
      break;
    case Drag::Size:
      p->wanted = SizedFrame(f, drag.edges, dx, dy);
      break;
    case Drag::VerticalThumb:
      p->view.top =
          ViewForThumb(l.verticalBar.height - 2, e.lines, l.client.height, drag.view.top, dy);
      break;
    case Drag::HorizontalThumb:
      p->view.left =
          ViewForThumb(l.horizontalBar.width - 2, e.columns, l.client.width, drag.view.left, dx);
      break;
    case Drag::Box:
    case Drag::None:
      return;
  }
  Relayout();
}

void CursesFrontEnd::Impl::Release(int x, int y) {
  const Drag done = drag;
  drag = Drag{};
  if (done.kind != Drag::Box) return;
  Placement* p = wm.Find(done.id);
  if (p == nullptr) return;
  const Extent e = ExtentOf(done.id);
  if (HitTest(LayoutOf(*p), p->view, e.lines, e.columns, x, y) != done.box) return;
  switch (done.box) {
    case Hit::CloseBox:
      CloseWindow(done.id);
      break;
    case Hit::MinimiseBox:
      wm.Minimise(done.id);
      break;
    case Hit::MaximiseBox:
      p->maximised = !p->maximised;
      Relayout();
      break;
    default:
      break;
  }
}

}  // namespace machine::terminal
