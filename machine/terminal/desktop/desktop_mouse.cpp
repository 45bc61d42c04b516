#include "machine/terminal/desktop/desktop.h"

#include <algorithm>
#include <vector>

namespace machine::terminal {

namespace {

constexpr int kWheelLines = 3;

}  // namespace

bool Desktop::ForwardMouse(const Mouse& m) {
  const bool wheel = m.action == Mouse::Action::WheelUp || m.action == Mouse::Action::WheelDown;
  WindowId id = mouseOwner_;
  if (id == kNoWindow) {
    const bool hover = m.action == Mouse::Action::Motion && m.button == 3;
    if (m.mods.shift || (m.action != Mouse::Action::Press && !wheel && !hover)) return false;
    id = wm_.At(m.x, m.y, columns_, rows_);
  }
  DesktopConsole* c = consoles_.Console(id);
  const Placement* p = wm_.Find(id);
  if (c == nullptr || p == nullptr || !c->Running() || !c->WantsMouse()) {
    mouseOwner_ = kNoWindow;
    return false;
  }
  const Rect client = LayoutOf(*p).client;
  if (mouseOwner_ == kNoWindow && !client.Contains(m.x, m.y)) return false;
  if (mouseOwner_ == kNoWindow && m.action == Mouse::Action::Motion && !c->WantsAllMotion())
    return false;
  // The view may show the scroll-back: the program's screen is the buffer's last rows.
  const int firstScreenLine = c->BufferExtent().lines - c->ScreenRows();
  const int line = p->view.top + std::clamp(m.y - client.y, 0, std::max(client.height - 1, 0));
  const int column = p->view.left + std::clamp(m.x - client.x, 0, std::max(client.width - 1, 0));
  if (line < firstScreenLine && mouseOwner_ == kNoWindow) return false;
  if (m.action == Mouse::Action::Press) {
    wm_.Raise(id);
    mouseOwner_ = id;
  }
  if (m.action == Mouse::Action::Release) mouseOwner_ = kNoWindow;
  c->SendMouse(m, std::max(line - firstScreenLine, 0), column);
  return true;
}

bool Desktop::WantsAllMotion() const {
  for (WindowId id : allMotion_) {
    const Placement* p = wm_.Find(id);
    const DesktopConsole* c = consoles_.Console(id);
    if (p != nullptr && !p->minimised && c != nullptr && c->Running() && c->WantsAllMotion())
      return true;
  }
  return false;
}

bool Desktop::WheelAsKeys(const Mouse& m) {
  const WindowId id = wm_.At(m.x, m.y, columns_, rows_);
  DesktopConsole* c = consoles_.Console(id);
  if (c == nullptr || !c->Running() || c->WantsMouse() || !c->AlternateScreen()) return false;
  const Key key = CodeKey(m.action == Mouse::Action::WheelUp ? KeyCode::Up : KeyCode::Down);
  for (int i = 0; i < kWheelLines; ++i) c->Type(key);
  return true;
}

bool Desktop::HandleMouse(const Mouse& m) {
  if (ForwardMouse(m)) return true;
  switch (m.action) {
    case Mouse::Action::WheelUp:
    case Mouse::Action::WheelDown:
      if (WheelAsKeys(m)) break;
      ScrollBy(wm_.At(m.x, m.y, columns_, rows_),
               m.action == Mouse::Action::WheelUp ? -kWheelLines : kWheelLines, 0);
      break;
    case Mouse::Action::Press:
      if (m.button == 0) Press(m.x, m.y);
      break;
    case Mouse::Action::Motion:
      if (drag_.kind != Drag::Kind::None) DragTo(m.x, m.y);
      break;
    case Mouse::Action::Release:
      if (drag_.kind != Drag::Kind::None) DragTo(m.x, m.y);
      Release(m.x, m.y);
      break;
  }
  return true;
}

void Desktop::Press(int x, int y) {
  drag_ = Drag{};
  const WindowId id = wm_.At(x, y, columns_, rows_);
  if (id == kNoWindow) {
    if (y == rows_ - 1) {
      PressTaskBar(x);
    } else {
      PressEdge(x, y);
    }
    return;
  }
  wm_.Raise(id);
  Placement& p = *wm_.Find(id);
  const WindowLayout l = LayoutOf(p);
  const Extent e = ExtentOf(id);
  const Hit hit = HitTest(l, p.view, e.lines, e.columns, x, y);
  drag_ = Drag{Drag::Kind::None, id, x, y, l.frame, p.view, hit, Edges{}};
  const int pageRows = std::max(l.client.height, 1);
  const int pageColumns = std::max(l.client.width, 1);
  switch (hit) {
    case Hit::CloseBox:
    case Hit::MinimiseBox:
    case Hit::MaximiseBox:
      drag_.kind = Drag::Kind::Box;
      break;
    case Hit::Caption:
      if (!p.maximised) drag_.kind = Drag::Kind::Move;
      break;
    case Hit::SizeGrip:
      if (!p.maximised) drag_.kind = Drag::Kind::Size;
      drag_.edges = Edges{false, true, false, true};
      break;
    case Hit::SystemMenuBox:
      Open(id);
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
        drag_.kind = Drag::Kind::VerticalThumb;
      } else {
        ScrollBy(id, hit == Hit::PageUp ? -pageRows : pageRows, 0);
      }
      break;
    case Hit::PageLeft:
    case Hit::PageRight:
      if (OnThumb(l.horizontalBar, false,
                  ThumbOf(l.horizontalBar.width - 2, e.columns, l.client.width, p.view.left), x)) {
        drag_.kind = Drag::Kind::HorizontalThumb;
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
    case Hit::Client: {
      // A drag selects: in a window whose program does not take the mouse, or with Shift.
      const auto [line, column] = CellAt(p, x, y);
      selection_ = Selection{id, line, column, line, column, false};
      drag_.kind = Drag::Kind::Select;
      break;
    }
    case Hit::Desktop:
      break;
  }
}

bool Desktop::OnThumb(const Rect& bar, bool vertical, Thumb thumb, int at) {
  const int offset = (vertical ? at - bar.y : at - bar.x) - 1;
  return thumb.length > 0 && offset >= thumb.start && offset < thumb.start + thumb.length;
}

void Desktop::PressEdge(int x, int y) {
  const std::vector<Placement>& order = wm_.ZOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (it->minimised || it->maximised) continue;
    const Rect frame = wm_.FrameOf(*it, columns_, rows_);
    const Edges edges = EdgesAt(frame, x, y);
    if (!edges.Any()) continue;
    const WindowId id = it->id;
    wm_.Raise(id);
    drag_ = Drag{Drag::Kind::Size, id, x, y, frame, wm_.Find(id)->view, Hit::Desktop, edges};
    return;
  }
}

void Desktop::PressTaskBar(int x) {
  const TaskBar bar = TaskBarLayout();
  for (size_t i = 0; i < bar.buttons.size(); ++i) {
    if (bar.buttons[i].Contains(x, rows_ - 1)) wm_.Raise(bar.ids[i]);
  }
}

void Desktop::DragTo(int x, int y) {
  Placement* p = wm_.Find(drag_.id);
  if (p == nullptr) return;
  const Rect& f = drag_.frame;
  const int dx = x - drag_.x, dy = y - drag_.y;
  const Extent e = ExtentOf(drag_.id);
  const WindowLayout l = LayoutOf(*p);
  switch (drag_.kind) {
    case Drag::Kind::Move:
      p->wanted = Rect{f.x + dx, f.y + dy, f.width, f.height};
      break;
    case Drag::Kind::Size:
      p->wanted = SizedFrame(f, drag_.edges, dx, dy);
      break;
    case Drag::Kind::VerticalThumb:
      p->view.top =
          ViewForThumb(l.verticalBar.height - 2, e.lines, l.client.height, drag_.view.top, dy);
      break;
    case Drag::Kind::HorizontalThumb:
      p->view.left =
          ViewForThumb(l.horizontalBar.width - 2, e.columns, l.client.width, drag_.view.left, dx);
      break;
    case Drag::Kind::Select: {
      const auto [line, column] = CellAt(*p, x, y);
      selection_.line = line;
      selection_.column = column;
      p->view = terminal::Follow(p->view, line, column, l.client, e.lines, e.columns);
      return;
    }
    case Drag::Kind::Box:
    case Drag::Kind::None:
      return;
  }
  Relayout();
}

void Desktop::Release(int x, int y) {
  const Drag done = drag_;
  drag_ = Drag{};
  if (done.kind == Drag::Kind::Select && x == done.x && y == done.y) {
    selection_ = Selection{};  // a click, not a drag
    return;
  }
  if (done.kind != Drag::Kind::Box) return;
  Placement* p = wm_.Find(done.id);
  if (p == nullptr) return;
  const Extent e = ExtentOf(done.id);
  if (HitTest(LayoutOf(*p), p->view, e.lines, e.columns, x, y) != done.box) return;
  switch (done.box) {
    case Hit::CloseBox:
      CloseWindow(done.id);
      break;
    case Hit::MinimiseBox:
      wm_.Minimise(done.id);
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
