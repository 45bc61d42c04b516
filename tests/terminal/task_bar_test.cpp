#include "machine/terminal/desktop/task_bar.h"

#include <gtest/gtest.h>

namespace machine::terminal {
namespace {

TEST(TaskBar, ButtonsShareTheRowAndAMarkTellsOfMore) {
  const TaskBarRow wide = LayOutTaskBar(3, 0, 120, 44);
  ASSERT_EQ(wide.buttons.size(), 3u);
  EXPECT_EQ(wide.buttons[1], (Rect{kTaskButtonWidth, 44, kTaskButtonWidth, 1}));
  EXPECT_EQ(wide.hidden, 0u);
  EXPECT_EQ(wide.more.width, 0);

  const TaskBarRow shared = LayOutTaskBar(8, 0, 80, 23);
  ASSERT_EQ(shared.buttons.size(), 8u);
  EXPECT_EQ(shared.buttons[7], (Rect{70, 23, 10, 1})) << "narrower buttons, evenly";

  // 200 windows on 80 columns: as many as fit at the least width, around the focused one.
  const TaskBarRow many = LayOutTaskBar(200, 150, 80, 23);
  ASSERT_FALSE(many.buttons.empty());
  EXPECT_EQ(many.hidden, 200 - many.buttons.size());
  EXPECT_GE(many.buttons.front().width, kLeastTaskButtonWidth);
  EXPECT_LE(many.buttons.back().x + many.buttons.back().width, many.more.x);
  EXPECT_EQ(many.more.x + many.more.width, 80);
  EXPECT_LE(many.first, 150u);
  EXPECT_GT(many.first + many.buttons.size(), 150u) << "the focused window's button is shown";
  EXPECT_EQ(LayOutTaskBar(200, 199, 80, 23).first + many.buttons.size(), 200u);
}

TEST(TaskBar, TheCommandIsCutNeverTheState) {
  struct Case {
    std::string_view command, state;
    int width;
    std::string label;
  };
  for (const Case& c : std::vector<Case>{
           {"sleep 20", "", 18, "sleep 20"},
           {"sleep 201", "", 8, "slee\u2026201"},  // what tells seven sleeps apart stays
           {"sh -c \"trap '' INT; sleep 9\"", "(exit 130)", 18, "sh \u2026 9\" (exit 130)"},
           {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "", 4, "\u00e9\u00e9\u2026\u00e9"},
           {"cat", "(exit 0, min)", 18, "cat (exit 0, min)"},
           {"a long command line", "(exit 130)", 10, "(exit 130)"},  // only the state fits
           {"a long command line", "(exit 130)", 6, "(exit "},
       }) {
    EXPECT_EQ(TaskLabel(c.command, c.state, c.width), c.label) << c.command << " " << c.width;
  }
}

}  // namespace
}  // namespace machine::terminal
