// Started programs on consoles of their own: a pty as their controlling terminal, what they
// write read by libvterm, keys going back, the end in the caption, SIGHUP on close and SIGWINCH
// on a resize. Driven through the machine's launcher, as CreateProcess starts them.
#include "machine/terminal/console/console_window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/terminal/console/consoles.h"
#include "machine/terminal/console/event_loop.h"
#include "tests/support/descriptor_limit.h"

namespace machine::terminal {
namespace {

using namespace std::chrono_literals;

class ConsoleWindows : public ::testing::Test {
 protected:
  ConsoleWindows() { machine_.win32().launcher.SetConsoleHost(&consoles_); }
  ~ConsoleWindows() override { machine_.win32().launcher.SetConsoleHost(nullptr); }

  // Starts the command line; its console window (null when it did not start) and its child.
  ConsoleWindow* Start(const std::string& line, std::shared_ptr<win32::Child>& child) {
    auto started = machine_.win32().launcher.Start({.commandLine = line});
    if (!started) return nullptr;
    child = *started;
    return consoles_.Find(consoles_.Ids().back());
  }

  // Runs the event loop until `done` holds; false after five seconds.
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      consoles_.AddSources(loop_);
      loop_.Run(20);
    }
    return true;
  }

  static std::string Text(const ConsoleScreen& screen) {
    std::string text;
    std::vector<Cell> scratch;
    for (int line = 0; line < screen.Lines(); ++line) {
      for (const Cell& cell : screen.Row(line, scratch)) {
        text += cell.ch < 0x80 ? static_cast<char>(cell.ch) : '?';
      }
      while (!text.empty() && text.back() == ' ') text.pop_back();
      text += '\n';
    }
    return text;
  }
  bool Shows(ConsoleWindow* w, const std::string& text) {
    return RunUntil([&] { return Text(w->Screen()).find(text) != std::string::npos; });
  }

  Machine machine_;
  Consoles consoles_;
  EventLoop loop_;  // kept from one wait to the next, as the desktop keeps it
};

TEST_F(ConsoleWindows, TheProgramRunsOnAPtyAndTypedKeysReachIt) {
  std::shared_ptr<win32::Child> child;
  ConsoleWindow* w =
      Start("sh -c \"tty; test -t 0 && test -t 2 && echo all-three; exec cat\"", child);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(Shows(w, "/dev/pts/")) << Text(w->Screen());
  EXPECT_TRUE(Shows(w, "all-three")) << Text(w->Screen());
  for (char32_t ch : std::u32string(U"abc")) w->Type(CharKey(ch));
  w->Type(CodeKey(KeyCode::Enter));
  // The pty echoes the line, then cat writes it back.
  EXPECT_TRUE(Shows(w, "abc\nabc\n")) << Text(w->Screen());
  EXPECT_TRUE(w->Running());
  EXPECT_EQ(w->Caption(), "sh -c \"tty; test -t 0 && test -t 2 && echo all-three; exec cat\"");

  // Ctrl+D at the start of a line ends cat: the end and its code are in the caption.
  w->Type(CharKey(4));
  ASSERT_TRUE(RunUntil([&] { return !w->Running(); }));
  EXPECT_EQ(child->ExitCode(), 0u);
  EXPECT_EQ(w->Caption().rfind("(Finished, exit 0) sh -c ", 0), 0u) << w->Caption();
  EXPECT_FALSE(w->EndedSilently());
}

TEST_F(ConsoleWindows, TheEndCodeAndTheSilentEnd) {
  std::shared_ptr<win32::Child> loudChild;
  ConsoleWindow* loud = Start("sh -c \"echo bye; exit 3\"", loudChild);
  std::shared_ptr<win32::Child> silentChild;
  ConsoleWindow* silent = Start("true", silentChild);
  ASSERT_NE(loud, nullptr);
  ASSERT_NE(silent, nullptr);
  ASSERT_TRUE(RunUntil([&] { return !loud->Running() && !silent->Running(); }));
  EXPECT_EQ(loud->Caption(), "(Finished, exit 3) sh -c \"echo bye; exit 3\"");
  EXPECT_NE(Text(loud->Screen()).find("bye"), std::string::npos) << "read before the end shows";
  EXPECT_FALSE(loud->EndedSilently());
  EXPECT_TRUE(silent->EndedSilently()) << "gets no window";
}

// A turn of the desktop looks at the consoles reported, not at all of them.
TEST_F(ConsoleWindows, TheConsolesThatStartedWroteOrEndedAreReported) {
  std::shared_ptr<win32::Child> idleChild, loudChild;
  ASSERT_NE(Start("cat", idleChild), nullptr);
  const WindowId idle = consoles_.Ids().back();
  EXPECT_EQ(consoles_.TakeChanged(), std::vector<WindowId>{idle}) << "a start is news";
  ConsoleWindow* loud = Start("sh -c \"echo hi; exec cat\"", loudChild);
  ASSERT_NE(loud, nullptr);
  const WindowId loudId = consoles_.Ids().back();
  consoles_.TakeChanged();
  ASSERT_TRUE(Shows(loud, "hi"));
  EXPECT_EQ(consoles_.TakeChanged(), std::vector<WindowId>{loudId}) << "what it wrote, once";
  EXPECT_TRUE(consoles_.TakeChanged().empty());

  loud->Type(CharKey(4));
  ASSERT_TRUE(RunUntil([&] { return !loud->Running(); }));
  EXPECT_EQ(consoles_.TakeChanged(), std::vector<WindowId>{loudId}) << "its end";
}

// Keys typed faster than the program reads wait, and go once it reads: none is lost.
TEST_F(ConsoleWindows, KeysBeyondWhatThePtyHoldsWaitForTheProgram) {
  std::shared_ptr<win32::Child> child;
  ConsoleWindow* w =
      Start("sh -c \"stty raw -echo; echo ready; sleep 0.5; head -c 50000 | wc -c\"", child);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(Shows(w, "ready"));
  consoles_.AddSources(loop_);  // a quiet wait, so that only the typing can ask for more
  loop_.Run(50);
  for (int i = 0; i < 50000; ++i) w->Type(CharKey(U'a'));
  EXPECT_TRUE(w->InputWaiting()) << "more than the pty holds";
  EXPECT_TRUE(Shows(w, "50000")) << Text(w->Screen());
}

TEST_F(ConsoleWindows, ClosingSendsSigHupAndResizingSigWinch) {
  std::shared_ptr<win32::Child> child;
  ConsoleWindow* w =
      Start("sh -c \"trap 'stty size' WINCH; echo ready; while :; do sleep 0.05; done\"", child);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(Shows(w, "ready"));
  w->Resize(30, 100);
  EXPECT_TRUE(Shows(w, "30 100")) << Text(w->Screen());
  EXPECT_EQ(w->Screen().Rows(), 30);

  consoles_.Close(consoles_.Ids().back());
  EXPECT_TRUE(child->Wait(5000));
  EXPECT_EQ(child->ExitCode(), 128u + SIGHUP);
}

// A console that goes leaves its pty's number free; the next console's pty, given that number,
// is watched all the same.
TEST_F(ConsoleWindows, ANewConsoleOnAClosedOnesNumberIsWatched) {
  std::shared_ptr<win32::Child> first, second;
  ConsoleWindow* w = Start("sh -c \"echo one; exec cat\"", first);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(Shows(w, "one"));
  const int fd = w->OutputFd();
  consoles_.Close(consoles_.Ids().back());
  ASSERT_TRUE(first->Wait(5000));
  w = Start("sh -c \"sleep 0.2; echo two; exec cat\"", second);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->OutputFd(), fd) << "the lowest free number again";
  EXPECT_TRUE(Shows(w, "two")) << Text(w->Screen());
  consoles_.Close(consoles_.Ids().back());
  EXPECT_TRUE(second->Wait(5000));
}

TEST_F(ConsoleWindows, NoPtyIsTheStartsFailure) {
  // With no descriptor left to open, no pty can be had: the start fails and leaves nothing. A
  // first start has the folders looked at already (a folder that has just changed, as a build
  // folder may have, would be read again), so the pty is what fails.
  ASSERT_TRUE(machine_.files().SetCurrentDirectory("C:\\usr\\bin"));
  std::shared_ptr<win32::Child> child;
  ConsoleWindow* w = Start("true", child);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(child->Wait(5000));
  consoles_.Close(consoles_.Ids().front());
  const auto started = [&] {
    const test_support::NoFreeDescriptors none;
    EXPECT_TRUE(none.Holds());
    return machine_.win32().launcher.Start({.commandLine = "true"});
  }();
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), hostfs::ERROR_TOO_MANY_OPEN_FILES);
  EXPECT_TRUE(consoles_.Empty());
  EXPECT_EQ(machine_.win32().launcher.children().Running(), 0u);
}

}  // namespace
}  // namespace machine::terminal
