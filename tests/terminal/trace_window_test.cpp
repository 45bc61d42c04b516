#include "machine/terminal/console/trace_window.h"

#include <gtest/gtest.h>

namespace machine::terminal {
namespace {

TEST(TraceWindow, LinesAsTheTraceWritesThemNothingActingOnTheScreen) {
  TraceWindow w;
  w.Feed("relay: first\nrelay: sec");
  w.Feed("ond \x1b[2J\x07\n");
  EXPECT_EQ(w.Text(0, 0, 80), "relay: first");
  EXPECT_EQ(w.Text(1, 0, 80), "relay: second ?[2J?") << "a control character shows as '?'";
  EXPECT_TRUE(w.TakeNews());
  EXPECT_FALSE(w.TakeNews());
  EXPECT_FALSE(w.Running()) << "no program: it closes at once";
  EXPECT_TRUE(w.Beside());
  // Its cap: the console's scroll-back.
  for (int i = 0; i < ConsoleScreen::kScrollBackLines + 100; ++i) w.Feed("relay: more\n");
  EXPECT_EQ(w.BufferExtent().lines, ConsoleScreen::kScrollBackLines + DesktopConsole::kRows);
}

}  // namespace
}  // namespace machine::terminal
