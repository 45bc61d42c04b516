/*
 * Checks the window, capture, message box and text formatting calls of the simulated 16-bit user
 * module. Windows carry a 16-bit handle and a separate 32-bit one, and the capture can be read as
 * either. Message boxes are answered by a dialog host given to the machine, and formatting reads
 * its arguments from simulated memory laid out by the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "platform/stack_frame.h"
#include "tests/support/scripted_dialogs.h"

namespace {

using machine::Machine;
using machine::MachineConfig;
using platform::FarPtr;
using platform::HWND16;

TEST(UserWindowsTest, EachWindowHasADifferent32BitHandleWithAHighWord) {
  Machine m;
  auto& user = m.user();
  const HWND16 a = user.CreateWindow(), b = user.CreateWindow();
  EXPECT_NE(a, b);
  for (const HWND16 w : {a, b}) {
    EXPECT_TRUE(user.IsWindow(w));
    // A set high word keeps a 32-bit handle from being equal to any 16-bit one.
    EXPECT_NE(user.Window32Of(w) >> 16, 0u);
    EXPECT_NE(user.Window32Of(w), w);
    EXPECT_EQ(user.Window16Of(user.Window32Of(w)), w);
  }
  // Read before the window goes, since the lookup gives 0 afterwards.
  const uint32_t a32 = user.Window32Of(a);
  user.DestroyWindow(a);
  EXPECT_FALSE(user.IsWindow(a));
  EXPECT_EQ(user.Window32Of(a), 0u);
  EXPECT_EQ(user.Window16Of(a32), 0);
  EXPECT_FALSE(user.IsWindow(0));
  // A handle used again names a new window with a new 32-bit handle.
  const HWND16 c = user.CreateWindow();
  EXPECT_EQ(c, a);
  EXPECT_NE(user.Window32Of(c), a32);
}

TEST(UserCaptureTest, SetCaptureGivesThePreviousWindowAndGetCaptureSeesIt32Bit) {
  Machine m;
  auto& user = m.user();
  const HWND16 a = user.CreateWindow(), b = user.CreateWindow();
  EXPECT_EQ(user.Capture32(), 0u);
  EXPECT_EQ(user.SetCapture(a), 0);
  EXPECT_EQ(user.SetCapture(b), a);
  EXPECT_EQ(user.Capture32(), user.Window32Of(b));
  EXPECT_EQ(user.SetCapture(0x7777), 0);  // no window: the capture stays
  EXPECT_EQ(user.Capture(), b);
  // Destroying the window that holds the capture also clears it, so no dead handle is left behind.
  user.DestroyWindow(b);
  EXPECT_EQ(user.Capture(), 0);
  user.SetCapture(a);
  user.ReleaseCapture();
  EXPECT_EQ(user.Capture32(), 0u);
}

TEST(UserMessageBoxTest, TheDialogHostAnswersAndWithoutOneTheAnswerIsNo) {
  test_support::ScriptedDialogs dialogs;
  MachineConfig config;
  config.dialogHost = &dialogs;
  Machine m(config);
  const FarPtr text = m.data().Literal("Continue?"), caption = m.data().Literal("Call32");
  EXPECT_EQ(m.user().MessageBox(0, text, caption, 0x24), platform::IDYES);
  dialogs.answer = platform::IDNO;
  EXPECT_EQ(m.user().MessageBox(0, text, caption, 0x24), platform::IDNO);
  EXPECT_EQ(dialogs.asked, (std::vector<test_support::ScriptedDialogs::Question>{
                               {"Continue?", "Call32", 36}, {"Continue?", "Call32", 36}}));

  // With no host the call still returns: it gives IDNO and writes the caption and the answer to
  // stderr.
  m.user().SetDialogHost(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(m.user().MessageBox(0, text, caption, 0x24), platform::IDNO);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Call32"), std::string::npos);
  EXPECT_NE(said.find("No"), std::string::npos);
}

TEST(UserWvsprintfTest, FormatsTheSubsetWithItsArgumentsFromMemory) {
  Machine m;
  platform::StackFrame frame(m.cpu());
  const FarPtr dest = frame.Local(1024);
  const FarPtr args = frame.Local(16);
  // Arguments are packed without gaps: a far pointer at 0, two words at 4 and 6, and a far pointer
  // at 8.
  m.memory().Store(args, m.data().Literal("GetDriveType"));
  m.memory().Store<int16_t>(args + 4, -4);
  m.memory().Store<uint16_t>(args + 6, 0xBEEF);
  m.memory().Store(args + 8, FarPtr());
  struct Case {
    const char* format;
    const char* expected;
  };
  const Case cases[] = {
      {"_%s@%d", "_GetDriveType@-4"},
      {"%s %u", "GetDriveType 65532"},
      {"%s%d %x", "GetDriveType-4 beef"},
      {"%s%d %X", "GetDriveType-4 BEEF"},
      {"100%% %q", "100% q"},
      {"%s%d%u%s", "GetDriveType-448879(null)"},
      {"plain", "plain"},
      {"", ""},
  };
  // The conversion decides how a word is read: -4 under %d is 65536 - 4 = 65532 under %u. An
  // unknown one such as %q keeps its letter and loses the percent sign, and a nil string prints
  // (null).
  for (const Case& c : cases) {
    const int16_t n = m.user().wvsprintf(dest, m.data().Literal(c.format), args);
    EXPECT_EQ(m.memory().ReadString(dest), c.expected) << c.format;
    EXPECT_EQ(n, static_cast<int16_t>(std::string(c.expected).size())) << c.format;
  }
}

TEST(UserWvsprintfTest, OutputStopsAtTheLimitOf1024Bytes) {
  Machine m;
  platform::StackFrame frame(m.cpu());
  const FarPtr dest = frame.Local(1100);
  const FarPtr args = frame.Local(4);
  const std::string longText(1500, 'n');
  const FarPtr text = m.data().Literal(longText);
  m.memory().Store(args, text);
  // The room is larger than the limit and 0x55 marks it: 1023 characters and the zero fill offsets
  // 0 to 1023, so offset 1024 must still hold the mark.
  m.memory().Fill(dest, 0x55, 1100);
  EXPECT_EQ(m.user().wvsprintf(dest, m.data().Literal("%s"), args), 1023);
  EXPECT_EQ(m.memory().ReadString(dest), std::string(1023, 'n'));
  EXPECT_EQ(m.memory().Load<uint8_t>(dest + 1024), 0x55);
}

}  // namespace
