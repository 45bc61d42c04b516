#include "machine/terminal/desktop/layout.h"

#include <gtest/gtest.h>

namespace {

using namespace machine::terminal;
using platform::CW_USEDEFAULT16;

TEST(LayoutTest, SettingsBecomeAFrameOnTheScreen) {
  struct Case {
    WindowSettings settings;
    int screenColumns, screenRows;
    Rect placed;
  };
  const WindowSettings program{{1, 1}, {700, 550}};  // 87 x 34 cells at 8 x 16 pixels
  for (const Case& c : std::vector<Case>{
           {program, 200, 60, {0, 0, 87, 34}},
           {program, 80, 24, {0, 0, 80, 24}},  // cut to a smaller terminal
           {{{800, 160}, {700, 550}}, 200, 60, {100, 10, 87, 34}},
           {{{1580, 0}, {700, 550}}, 200, 60, {188, 0, 12, 34}},  // off the right edge: moved in
           {{{-80, -32}, {80, 64}}, 200, 60, {0, 0, 12, 4}},      // small and off the top left
           {{{CW_USEDEFAULT16, CW_USEDEFAULT16}, {CW_USEDEFAULT16, CW_USEDEFAULT16}},
            80,
            24,
            {0, 0, 80, 24}},
           {program, 8, 3, {0, 0, 8, 3}},  // a terminal smaller than any window
       }) {
    EXPECT_EQ(PlaceFrame(RequestedFrame(c.settings, c.screenColumns, c.screenRows), c.screenColumns,
                         c.screenRows),
              c.placed)
        << c.settings.position.x << "," << c.settings.position.y << " on " << c.screenColumns;
  }
}

TEST(LayoutTest, ViewFollowsTheCursorAndStaysInsideTheBuffer) {
  const Rect client{0, 1, 10, 5};  // buffer: 120 x 250
  struct Case {
    View from;
    int row, column;
    View to;
  };
  for (const Case& c : std::vector<Case>{
           {{0, 0}, 3, 4, {0, 0}},    // visible already: no move
           {{0, 0}, 5, 0, {1, 0}},    // one below: one line
           {{100, 0}, 7, 0, {7, 0}},  // above: to the cursor's line
           {{0, 0}, 0, 10, {0, 1}},   // one right
           {{0, 50}, 0, 3, {0, 3}},
           {{0, 0}, 249, 119, {245, 110}},  // the last cell
       }) {
    EXPECT_EQ(Follow(c.from, c.row, c.column, client, 250, 120), c.to) << c.row << "," << c.column;
  }
  EXPECT_EQ(Clamp(View{-3, 500}, client, 250, 120), (View{0, 110}));
  EXPECT_EQ(Clamp(View{10, 10}, Rect{0, 0, 200, 300}, 250, 120), (View{0, 0}));  // all shown
}

TEST(LayoutTest, ThumbShowsTheViewsShareAndPlace) {
  struct Case {
    int track, total, visible, position;
    Thumb thumb;
  };
  for (const Case& c : std::vector<Case>{
           {30, 250, 32, 0, {0, 3}},
           {30, 250, 32, 218, {27, 3}},  // at the end
           {30, 250, 32, 109, {13, 3}},
           {30, 250, 32, 999, {27, 3}},  // past the end counts as the end
           {10, 20, 30, 0, {0, 0}},      // nothing to scroll
           {10, 100000, 5, 0, {0, 1}},   // never thinner than a cell
       }) {
    const Thumb t = ThumbOf(c.track, c.total, c.visible, c.position);
    EXPECT_EQ(t.start, c.thumb.start) << c.position;
    EXPECT_EQ(t.length, c.thumb.length) << c.position;
  }
}

TEST(LayoutTest, ClicksFindTheWindowsParts) {
  const WindowLayout l = LayOut(Rect{2, 1, 20, 10});  // client 19 x 8 at (2, 2)
  const View top{0, 0};
  struct Case {
    int x, y;
    Hit hit;
  };
  for (const Case& c : std::vector<Case>{
           {0, 0, Hit::Desktop},      {2, 1, Hit::SystemMenuBox}, {4, 1, Hit::SystemMenuBox},
           {5, 1, Hit::Caption},      {12, 1, Hit::Caption},      {13, 1, Hit::MinimiseBox},
           {15, 1, Hit::MinimiseBox}, {16, 1, Hit::MaximiseBox},  {18, 1, Hit::MaximiseBox},
           {19, 1, Hit::CloseBox},    {21, 1, Hit::CloseBox},     {2, 2, Hit::Client},
           {20, 9, Hit::Client},      {21, 2, Hit::LineUp},       {21, 9, Hit::LineDown},
           {21, 3, Hit::PageDown},    {2, 10, Hit::ColumnLeft},   {20, 10, Hit::ColumnRight},
           {10, 10, Hit::PageRight},  {21, 10, Hit::SizeGrip},    {22, 5, Hit::Desktop},
       }) {
    EXPECT_EQ(HitTest(l, top, 250, 120, c.x, c.y), c.hit) << c.x << "," << c.y;
  }
  // With the view at the bottom the thumb is at the bar's end, so the track above it pages up.
  EXPECT_EQ(HitTest(l, View{242, 0}, 250, 120, 21, 3), Hit::PageUp);
}

TEST(LayoutTest, ADraggedThumbMovesTheViewInProportion) {
  // A track of 20 cells over 250 lines with 25 shown: a thumb of 2 cells, 18 cells to travel.
  struct Case {
    int from, moved, view;
  } cases[] = {
      {0, 0, 0},     {0, 9, 113},    // half way down the track is half way down the buffer
      {0, 18, 225},  {0, 40, 225},   // the end, and no further
      {225, -18, 0}, {113, -50, 0},  // back to the top, and no further
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ViewForThumb(20, 250, 25, c.from, c.moved), c.view) << c.from << "+" << c.moved;
  }
  EXPECT_EQ(ViewForThumb(20, 20, 25, 0, 5), 0) << "nothing to scroll";
}

TEST(LayoutTest, EveryEdgeAndCornerSizes) {
  const Rect f{10, 5, 30, 12};  // cells 10..39 x 5..16
  struct Case {
    int x, y;
    Edges edges;
  } cases[] = {
      {9, 10, {true, false, false, false}},
      {40, 10, {false, true, false, false}},
      {20, 4, {false, false, true, false}},
      {20, 17, {false, false, false, true}},
      {9, 4, {true, false, true, false}},
      {40, 17, {false, true, false, true}},
      {39, 16, {false, true, false, true}},  // the corner inside the frame
      {20, 10, {}},
      {8, 10, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(EdgesAt(f, c.x, c.y), c.edges) << c.x << "," << c.y;

  EXPECT_EQ(SizedFrame(f, {true, false, true, false}, -3, 2), (Rect{7, 7, 33, 10}));
  EXPECT_EQ(SizedFrame(f, {false, true, false, true}, 4, -1), (Rect{10, 5, 34, 11}));
  EXPECT_EQ(SizedFrame(f, {true, false, false, false}, 100, 0),
            (Rect{40 - kMinFrameWidth, 5, kMinFrameWidth, 12}))
      << "the left edge stops short of the right";
}

}  // namespace
