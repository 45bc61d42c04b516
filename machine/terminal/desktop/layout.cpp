#include "machine/terminal/desktop/layout.h"

#include <algorithm>

namespace machine::terminal {
namespace {

int CellsOf(int16_t pixels, int cellPixels, int systemChoice) {
  return pixels == platform::CW_USEDEFAULT16 ? systemChoice : pixels / cellPixels;
}

// Keeps [start, start + length) on a line of `room` cells, shortening it first.
void FitSpan(int& start, int& length, int room, int minLength) {
  length = std::clamp(length, std::min(minLength, room), room);
  start = std::clamp(start, 0, room - std::min(minLength, room));
  length = std::min(length, room - start);
}

Hit BarHit(int along, const Rect& bar, bool vertical, Thumb thumb) {
  const int offset = vertical ? along - bar.y : along - bar.x;
  const int length = vertical ? bar.height : bar.width;
  if (offset == 0) return vertical ? Hit::LineUp : Hit::ColumnLeft;
  if (offset == length - 1) return vertical ? Hit::LineDown : Hit::ColumnRight;
  const bool before = offset - 1 < thumb.start;
  if (vertical) return before ? Hit::PageUp : Hit::PageDown;
  return before ? Hit::PageLeft : Hit::PageRight;
}

}  // namespace

Rect RequestedFrame(const WindowSettings& settings, int screenColumns, int screenRows) {
  return Rect{CellsOf(settings.position.x, kCellWidthPx, 0),
              CellsOf(settings.position.y, kCellHeightPx, 0),
              CellsOf(settings.size.x, kCellWidthPx, screenColumns),
              CellsOf(settings.size.y, kCellHeightPx, screenRows)};
}

Rect PlaceFrame(const Rect& wanted, int screenColumns, int screenRows) {
  Rect r = wanted;
  FitSpan(r.x, r.width, std::max(screenColumns, 1), kMinFrameWidth);
  FitSpan(r.y, r.height, std::max(screenRows, 1), kMinFrameHeight);
  return r;
}

WindowLayout LayOut(const Rect& frame) {
  WindowLayout l;
  l.frame = frame;
  const int inner = std::max(frame.height - 2, 0);
  l.client = Rect{frame.x, frame.y + 1, std::max(frame.width - 1, 0), inner};
  l.verticalBar = Rect{frame.x + frame.width - 1, frame.y + 1, 1, inner};
  l.horizontalBar = Rect{frame.x, frame.y + frame.height - 1, std::max(frame.width - 1, 0), 1};
  l.closeBoxX = frame.x + frame.width - 3;
  l.maximiseBoxX = l.closeBoxX - 3;
  l.minimiseBoxX = l.maximiseBoxX - 3;
  l.systemMenuBoxX = frame.x;
  return l;
}

Thumb ThumbOf(int track, int total, int visible, int position) {
  if (track <= 0 || total <= visible || visible <= 0) return Thumb{};
  const int length = std::clamp(track * visible / total, 1, track);
  const int range = total - visible;
  const int start = (track - length) * std::clamp(position, 0, range) / range;
  return Thumb{start, length};
}

View Clamp(View view, const Rect& client, int lines, int columns) {
  view.top = std::clamp(view.top, 0, std::max(lines - client.height, 0));
  view.left = std::clamp(view.left, 0, std::max(columns - client.width, 0));
  return view;
}

View Follow(View view, int row, int column, const Rect& client, int lines, int columns) {
  if (row < view.top) view.top = row;
  if (client.height > 0 && row >= view.top + client.height) view.top = row - client.height + 1;
  if (column < view.left) view.left = column;
  if (client.width > 0 && column >= view.left + client.width) {
    view.left = column - client.width + 1;
  }
  return Clamp(view, client, lines, columns);
}

Hit HitTest(const WindowLayout& l, View view, int lines, int columns, int x, int y) {
  if (!l.frame.Contains(x, y)) return Hit::Desktop;
  if (y == l.frame.y) {
    if (x >= l.closeBoxX) return Hit::CloseBox;
    if (x >= l.maximiseBoxX) return Hit::MaximiseBox;
    if (x >= l.minimiseBoxX) return Hit::MinimiseBox;
    if (x < l.systemMenuBoxX + 3) return Hit::SystemMenuBox;
    return Hit::Caption;
  }
  if (l.client.Contains(x, y)) return Hit::Client;
  if (l.verticalBar.Contains(x, y)) {
    const Thumb thumb = ThumbOf(l.verticalBar.height - 2, lines, l.client.height, view.top);
    return BarHit(y, l.verticalBar, true, thumb);
  }
  if (l.horizontalBar.Contains(x, y)) {
    const Thumb thumb = ThumbOf(l.horizontalBar.width - 2, columns, l.client.width, view.left);
    return BarHit(x, l.horizontalBar, false, thumb);
  }
  return Hit::SizeGrip;
}

int ViewForThumb(int track, int total, int visible, int from, int moved) {
  const Thumb thumb = ThumbOf(track, total, visible, from);
  const int room = track - thumb.length;
  if (thumb.length == 0 || room <= 0) return from;
  const int start = std::clamp(thumb.start + moved, 0, room);
  return (start * (total - visible) + room / 2) / room;
}

Edges EdgesAt(const Rect& f, int x, int y) {
  if (x == f.x + f.width - 1 && y == f.y + f.height - 1) return Edges{false, true, false, true};
  const Rect ring{f.x - 1, f.y - 1, f.width + 2, f.height + 2};
  if (!ring.Contains(x, y) || f.Contains(x, y)) return Edges{};
  return Edges{x == f.x - 1, x == f.x + f.width, y == f.y - 1, y == f.y + f.height};
}

Rect SizedFrame(const Rect& f, Edges edges, int dx, int dy) {
  int left = f.x, top = f.y, right = f.x + f.width, bottom = f.y + f.height;
  if (edges.left) left = std::min(left + dx, right - kMinFrameWidth);
  if (edges.right) right = std::max(right + dx, left + kMinFrameWidth);
  if (edges.top) top = std::min(top + dy, bottom - kMinFrameHeight);
  if (edges.bottom) bottom = std::max(bottom + dy, top + kMinFrameHeight);
  return Rect{left, top, right - left, bottom - top};
}

}  // namespace machine::terminal
