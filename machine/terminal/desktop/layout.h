// The full-screen window's geometry in character cells: where the window stands on the host
// terminal, its caption bar, client area and scroll bars, what the view shows, and what a mouse
// click hits. Kept free of curses so it can be checked on its own.
#pragma once

#include "machine/terminal/window/front_end.h"

namespace machine::terminal {

inline constexpr int kCellWidthPx = 8, kCellHeightPx = 16;
// The smallest window that still has a caption with its boxes, a line of text and scroll bars.
inline constexpr int kMinFrameWidth = 12, kMinFrameHeight = 4;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Contains(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The frame the settings ask for on a screen of the given size: pixels become cells, the
// system's choice is the top-left corner and the whole screen.
Rect RequestedFrame(const WindowSettings& settings, int screenColumns, int screenRows);
// The frame as shown: moved and cut so that it lies on the screen.
Rect PlaceFrame(const Rect& wanted, int screenColumns, int screenRows);

struct WindowLayout {
  Rect frame;
  Rect client;             // the buffer's view
  Rect verticalBar;        // right of the client, arrows at both ends
  Rect horizontalBar;      // below the client
  int systemMenuBoxX = 0;  // "[-]" on the caption row, at the left end
  int minimiseBoxX = 0;    // "[_]" on the caption row
  int maximiseBoxX = 0;    // "[^]" on the caption row
  int closeBoxX = 0;       // "[X]" on the caption row, at the right end
};
WindowLayout LayOut(const Rect& frame);

// The thumb of a scroll bar whose track (the bar without its arrows) is `track` cells long.
struct Thumb {
  int start = 0, length = 0;  // cells from the track's start; length 0 when nothing scrolls
};
Thumb ThumbOf(int track, int total, int visible, int position);

// The first buffer row and column in the client area.
struct View {
  int top = 0, left = 0;
  friend bool operator==(const View&, const View&) = default;
};
// Moves the view as little as needed to show the cell, then keeps it inside the buffer.
View Follow(View view, int row, int column, const Rect& client, int lines, int columns);
View Clamp(View view, const Rect& client, int lines, int columns);

enum class Hit {
  Desktop,
  Caption,
  SystemMenuBox,
  MinimiseBox,
  MaximiseBox,
  CloseBox,
  Client,
  SizeGrip,
  LineUp,
  LineDown,
  PageUp,
  PageDown,
  ColumnLeft,
  ColumnRight,
  PageLeft,
  PageRight,
};
Hit HitTest(const WindowLayout& layout, View view, int lines, int columns, int x, int y);

// The view position that puts a thumb dragged `moved` cells from where it stood at `from`.
int ViewForThumb(int track, int total, int visible, int from, int moved);

// The edges a press grabs to size the window: the lower right corner inside the frame, and the
// ring of cells just outside it (where they show the desktop).
struct Edges {
  bool left = false, right = false, top = false, bottom = false;
  bool Any() const { return left || right || top || bottom; }
  friend bool operator==(const Edges&, const Edges&) = default;
};
Edges EdgesAt(const Rect& frame, int x, int y);
// The frame with the grabbed edges moved by (dx, dy), no smaller than the smallest window.
Rect SizedFrame(const Rect& frame, Edges edges, int dx, int dy);

}  // namespace machine::terminal
