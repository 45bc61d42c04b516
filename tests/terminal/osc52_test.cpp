#include "machine/terminal/curses/osc52.h"

#include <gtest/gtest.h>

namespace machine::terminal {
namespace {

TEST(Osc52, TextInBase64ForTheClipboard) {
  EXPECT_EQ(Osc52(""), "\033]52;c;\a");
  EXPECT_EQ(Osc52("h"), "\033]52;c;aA==\a");
  EXPECT_EQ(Osc52("hi"), "\033]52;c;aGk=\a");
  EXPECT_EQ(Osc52("hi!"), "\033]52;c;aGkh\a");
  EXPECT_EQ(Osc52("\xff\xfe\n"), "\033]52;c;//4K\a");
}

}  // namespace
}  // namespace machine::terminal
