#include "machine/terminal/desktop/window_manager.h"

#include <gtest/gtest.h>

namespace machine::terminal {
namespace {

TEST(WindowManager, FocusFollowsTheFrontAndAltTabGoesRound) {
  WindowManager wm;
  wm.Add(0, {0, 0, 40, 20});
  wm.Add(1, {10, 5, 40, 20});
  wm.Add(2, {20, 8, 40, 20});
  EXPECT_EQ(wm.Focused(), 2) << "a new window comes to the front with the focus";
  EXPECT_EQ(wm.At(15, 6, 100, 40), 1) << "where 0 and 1 overlap, 1 is in front";
  wm.Raise(0);
  EXPECT_EQ(wm.At(15, 6, 100, 40), 0);

  wm.FocusNext(false);
  EXPECT_EQ(wm.Focused(), 1);
  wm.FocusNext(true);
  wm.FocusNext(true);
  EXPECT_EQ(wm.Focused(), 2);

  wm.Minimise(2);
  EXPECT_EQ(wm.Focused(), 0) << "the focus goes to the window behind it";
  EXPECT_EQ(wm.At(55, 25, 100, 40), kNoWindow) << "a minimised window is hit nowhere";
  EXPECT_EQ(wm.ZOrder().front().id, 2) << "minimised to the back";
  wm.Raise(2);  // its task-bar button
  EXPECT_FALSE(wm.Find(2)->minimised);
  EXPECT_EQ(wm.Focused(), 2);

  // Every window minimised: none has the focus.
  for (WindowId id : {0, 1, 2}) wm.Minimise(id);
  EXPECT_EQ(wm.Focused(), kNoWindow);
  wm.Raise(1);
  wm.Remove(1);
  EXPECT_EQ(wm.Focused(), kNoWindow) << "the focus goes to no minimised window";
}

TEST(WindowManager, CascadedOntoTheScreenAboveTheTaskBar) {
  WindowManager wm;
  wm.Add(0, {1, 1, 87, 34});
  const Rect first = wm.Cascade(81, 27, 120, 45);
  EXPECT_EQ(first, (Rect{3, 2, 81, 27}));
  wm.Add(1, first);
  EXPECT_EQ(wm.Cascade(81, 27, 120, 45), (Rect{5, 3, 81, 27}));
  // On a small screen the window is cut so that it stays on it, the last row left free.
  const Rect small = wm.Cascade(81, 27, 60, 20);
  EXPECT_LE(small.x + small.width, 60);
  EXPECT_LE(small.y + small.height, 19);
  wm.Find(1)->maximised = true;
  EXPECT_EQ(wm.FrameOf(*wm.Find(1), 120, 45), (Rect{0, 0, 120, 44}));
}

}  // namespace
}  // namespace machine::terminal
