// The full-screen window of the real reda, driven in a detached tmux session: keys go in with
// send-keys, the screen comes back with capture-pane.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "tests/e2e/fixture.h"
#include "tests/e2e/reda_process.h"
#include "tests/support/temp_folder.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Single quotes for sh.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The output of a shell command and whether it succeeded.
bool Shell(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  std::array<char, 4096> buffer;
  std::string text;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) text.append(buffer.data(), n);
  if (output != nullptr) *output = text;
  return pclose(pipe) == 0;
}

// The exit code the session's shell writes to `status` once reda ends (empty after five seconds).
std::string ExitCodeIn(const std::string& status) {
  std::string code;
  for (int i = 0; i < 100 && code.empty(); ++i) {
    std::this_thread::sleep_for(50ms);
    std::ifstream(status) >> code;
  }
  return code;
}

// Without tmux these tests cannot run: skipped on a developer's machine, failed under CI=true,
// where cmake/ensure-packages.sh has installed it.
bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}
#define NEED_TMUX()                                                              \
  if (!Shell("command -v tmux >/dev/null 2>&1")) {                               \
    if (InCi()) FAIL() << "tmux is not installed, and CI=true needs every test"; \
    GTEST_SKIP() << "tmux is not installed";                                     \
  }

class TmuxSession {
 public:
  explicit TmuxSession(const std::string& command, int columns = 100)
      : tmux_("tmux -L reda-e2e-" + std::to_string(getpid()) + " -f /dev/null ") {
    started_ = Shell(tmux_ + "new-session -d -x " + std::to_string(columns) + " -y 45 " +
                     ShellQuoted(command));
  }
  ~TmuxSession() { Shell(tmux_ + "kill-server 2>/dev/null"); }

  bool Started() const { return started_; }
  std::string Screen() {
    std::string screen;
    Shell(tmux_ + "capture-pane -p", &screen);
    return screen;
  }
  // True once the screen shows `text` (false after five seconds).
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  // True once the screen shows `shown` and not `gone` (false after five seconds).
  bool WaitForInsteadOf(const std::string& shown, const std::string& gone) {
    for (int i = 0; i < 100; ++i) {
      const std::string now = Screen();
      if (now.find(shown) != std::string::npos && now.find(gone) == std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  void Keys(const std::string& keys) { Shell(tmux_ + "send-keys " + keys); }
  // A tmux command's output.
  std::string Command(const std::string& command) {
    std::string out;
    Shell(tmux_ + command, &out);
    return out;
  }
  void Resize(int columns, int rows) {
    Shell(tmux_ + "resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }
  // Mouse reports as an xterm sends them (button 0 press, 3 release, 32 motion with the button
  // held), at 0-based cells; several in one call arrive in one read.
  struct MouseReport {
    int button, x, y;
  };
  void Mouse(std::initializer_list<MouseReport> reports) {
    std::string bytes;
    for (const MouseReport& r : reports) {
      bytes += "\033[M";
      bytes += static_cast<char>(32 + r.button);
      bytes += static_cast<char>(33 + r.x);
      bytes += static_cast<char>(33 + r.y);
    }
    Shell(tmux_ + "send-keys -l " + ShellQuoted(bytes));
  }

 private:
  std::string tmux_;
  bool started_ = false;
};

// reda's window with the fixture's folder as drive C; its exit code goes to `status`.
std::string WindowOnDriveC(const test_support::TempFolder& fixture, const std::string& status) {
  const Launch launch = PlainLaunch(fixture.root(), {});
  std::string command = "cd " + ShellQuoted(fixture.root()) + " && env -i TERM=\"$TERM\"";
  for (const std::string& variable : launch.env) command += " " + ShellQuoted(variable);
  return command + " " + ShellQuoted(RedaBinary()) + " --ui=window --no-auto-drives " +
         ShellQuoted("--drive=C=" + fixture.root() + ",fixed") + "; echo $? > " +
         ShellQuoted(status) + "; sleep 30";
}

TEST(FullScreenWindow, CaptionListingScrollingAndCtrlC) {
  NEED_TMUX();

  test_support::TempFolder fixture("e2e-tmux");
  // Enough entries that the listing pushes the report out of the window's view.
  for (int i = 0; i < 40; ++i)
    fixture.File("Entry number " + std::to_string(100 + i) + ".txt", std::string(i, 'x'));
  const std::string status = fixture.Host("status");
  TmuxSession tmux(WindowOnDriveC(fixture, status));
  ASSERT_TRUE(tmux.Started());
  ASSERT_TRUE(tmux.WaitFor("Enter a File Spec:")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find(" Sample Win32 API Program: by Korvath"), std::string::npos);
  EXPECT_NE(tmux.Screen().find("Win32 Init Status = TRUE"), std::string::npos) << tmux.Screen();

  tmux.Keys("'*.txt' Enter");
  ASSERT_TRUE(tmux.WaitFor("Enter a Program name:")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find(" = Entry number 139.txt [32]         39 bytes"), std::string::npos)
      << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("Win32 Init Status"), std::string::npos) << tmux.Screen();

  // Back to the top of the buffer: the report is there again.
  tmux.Keys("PPage PPage");
  EXPECT_TRUE(tmux.WaitFor("Win32 Init Status = TRUE")) << tmux.Screen();

  tmux.Keys("C-c");
  EXPECT_TRUE(tmux.WaitFor("(Inactive  Sample Win32 API Program: by Korvath)")) << tmux.Screen();
  // The window stays until the user closes it; only then does reda end, with 255.
  EXPECT_FALSE(std::ifstream(status).good());
  tmux.Keys("q");
  const std::string code = ExitCodeIn(status);
  EXPECT_EQ(code, "255");
}

// Up recalls the lines typed before, newest first; the recalled line is edited and listed.
TEST(FullScreenWindow, UpRecallsTheLastSpec) {
  NEED_TMUX();
  test_support::TempFolder fixture("e2e-tmux-recall");
  fixture.File("recall-me.txt", "abc");
  const std::string status = fixture.Host("status");
  TmuxSession tmux(WindowOnDriveC(fixture, status));
  ASSERT_TRUE(tmux.Started());
  ASSERT_TRUE(tmux.WaitFor("Enter a File Spec:")) << tmux.Screen();
  tmux.Keys("xrecall* Enter");
  ASSERT_TRUE(tmux.WaitFor("Enter a Program name:")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("recall-me.txt"), std::string::npos) << tmux.Screen();
  tmux.Keys("nosuchprog Enter");
  ASSERT_TRUE(tmux.WaitFor("Enter a Program name: nosuchprog")) << tmux.Screen();

  tmux.Keys("Up");
  ASSERT_TRUE(tmux.WaitFor("Enter a File Spec: nosuchprog")) << tmux.Screen();
  tmux.Keys("Up Home DC Enter");
  EXPECT_TRUE(tmux.WaitFor("Enter a File Spec: recall* ")) << tmux.Screen();
  EXPECT_TRUE(tmux.WaitFor("RECALL~1.TXT = recall-me.txt")) << tmux.Screen();
}

// The program's window, 87 x 34 cells at the top left: its vertical bar in column 86, the track
// in rows 2 to 31, the minimise box at columns 78 to 80 of row 0.
TEST(FullScreenWindow, ThumbDragMinimiseAndTheTaskBar) {
  NEED_TMUX();
  test_support::TempFolder fixture("e2e-tmux-mouse");
  TmuxSession tmux("cd " + ShellQuoted(fixture.root()) + " && env -i TERM=screen " +
                   ShellQuoted(RedaBinary()) + " --ui=window; sleep 30");
  ASSERT_TRUE(tmux.Started());
  ASSERT_TRUE(tmux.WaitFor("Enter a File Spec:")) << tmux.Screen();

  // The thumb is at the top of the track; dragged to the end, the view shows the buffer's empty
  // end already while the button is held.
  tmux.Mouse({{0, 86, 2}});
  std::this_thread::sleep_for(100ms);
  tmux.Mouse({{32, 86, 40}});
  EXPECT_TRUE(tmux.WaitForInsteadOf("[_][^][X]", "Win32 Init Status")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("Enter a File Spec:"), std::string::npos) << tmux.Screen();
  // And back to the top.
  for (const TmuxSession::MouseReport& r :
       {TmuxSession::MouseReport{3, 86, 40}, {0, 86, 29}, {32, 86, 0}, {3, 86, 0}}) {
    tmux.Mouse({r});
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(tmux.WaitFor("Win32 Init Status = TRUE")) << tmux.Screen();

  // A press and release in one read are one click: the minimise box leaves the task-bar button.
  tmux.Mouse({{0, 79, 0}, {3, 79, 0}});
  EXPECT_TRUE(tmux.WaitForInsteadOf("[ Sampl~rvath (min)]", "Win32 Init Status")) << tmux.Screen();
  tmux.Mouse({{0, 3, 44}, {3, 3, 44}});
  EXPECT_TRUE(tmux.WaitFor("Win32 Init Status = TRUE")) << "the button restores it";
}

// Shrinking the host terminal keeps the cursor, and so the prompt, in view at once.
TEST(FullScreenWindow, ShrinkingTheTerminalKeepsThePromptInView) {
  NEED_TMUX();
  test_support::TempFolder fixture("e2e-tmux-shrink");
  TmuxSession tmux("cd " + ShellQuoted(fixture.root()) + " && env -i TERM=screen " +
                   ShellQuoted(RedaBinary()) + " --ui=window; sleep 30");
  ASSERT_TRUE(tmux.Started());
  ASSERT_TRUE(tmux.WaitFor("Enter a File Spec:")) << tmux.Screen();
  tmux.Resize(60, 12);
  EXPECT_TRUE(tmux.WaitForInsteadOf("Enter a File Spec:", "Win32 Init Status")) << tmux.Screen();
}

// Under a locale that is not UTF-8 a typed byte above 0x7F reaches the line as it is, and
// nothing typed with it is lost.
TEST(FullScreenWindow, BytesTypedUnderTheCLocale) {
  NEED_TMUX();
  test_support::TempFolder fixture("e2e-tmux-bytes");
  fixture.File(
      "\xe9"
      "abc.txt",
      "");
  TmuxSession tmux("cd " + ShellQuoted(fixture.root()) + " && env -i TERM=screen LANG=C " +
                   ShellQuoted(RedaBinary()) + " --ui=window --no-auto-drives " +
                   ShellQuoted("--drive=C=" + fixture.root() + ",fixed") + "; sleep 30");
  ASSERT_TRUE(tmux.Started());
  ASSERT_TRUE(tmux.WaitFor("Enter a File Spec:")) << tmux.Screen();
  tmux.Keys("-l " + ShellQuoted("\xe9"
                                "ab*"));
  tmux.Keys("Enter");
  EXPECT_TRUE(tmux.WaitFor("?abc.txt ")) << tmux.Screen();
  EXPECT_TRUE(tmux.WaitFor("Enter a File Spec: ?ab*")) << tmux.Screen();
}

// reda's window in `folder` with the host's PATH for started programs; its exit code goes to
// `status`.
std::string WindowWithHostPath(const std::string& folder, const std::string& status) {
  return "cd " + ShellQuoted(folder) + " && env -i TERM=\"$TERM\" PATH=/usr/bin:/bin " +
         ShellQuoted(RedaBinary()) + " --ui=window; echo $? > " + ShellQuoted(status) +
         "; sleep 30";
}

// Started, past the first prompt with nothing listed, at "Enter a Program name:".
testing::AssertionResult AtTheProgramPrompt(TmuxSession& tmux) {
  if (!tmux.Started()) return testing::AssertionFailure() << "tmux did not start";
  if (!tmux.WaitFor("Enter a File Spec:")) return testing::AssertionFailure() << tmux.Screen();
  tmux.Keys("nothing Enter");
  if (!tmux.WaitFor("Enter a Program name:")) return testing::AssertionFailure() << tmux.Screen();
  return testing::AssertionSuccess();
}

// A started program's output is drawn in a console window of its own and nowhere else.
TEST(FullScreenWindow, AStartedProgramWritesIntoItsOwnWindow) {
  NEED_TMUX();
  test_support::TempFolder fixture("e2e-tmux-console");
  const std::string status = fixture.Host("status");
  TmuxSession tmux(WindowWithHostPath(fixture.root(), status));
  ASSERT_TRUE(AtTheProgramPrompt(tmux));
  // The quotes keep the typed line from reading as the program's output.
  tmux.Keys(ShellQuoted("sh -c \"echo console-o''ut; exec cat\"") + " Enter");
  ASSERT_TRUE(tmux.WaitFor("console-out")) << tmux.Screen();

  const std::string screen = tmux.Screen();
  const size_t caption = screen.find("[-] sh -c \"echo console-o''ut; exec cat\"");
  ASSERT_NE(caption, std::string::npos) << "captioned with the command line\n" << screen;
  const size_t out = screen.find("console-out");
  EXPECT_EQ(screen.find("console-out", out + 1), std::string::npos) << screen;
  // In the window's first row, at its left edge.
  const size_t captionLine = screen.rfind('\n', caption) + 1;
  const size_t outLine = screen.rfind('\n', out) + 1;
  EXPECT_EQ(out - outLine, caption - captionLine) << screen;
  EXPECT_EQ(screen.find('\n', captionLine) + 1, outLine) << screen;

  // Keys go to the focused console: cat echoes the line back.
  tmux.Keys("abc Enter");
  const auto twice = [&] {
    const std::string now = tmux.Screen();
    const size_t first = now.find("abc");
    return first != std::string::npos && now.find("abc", first + 1) != std::string::npos;
  };
  for (int i = 0; i < 100 && !twice(); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(twice()) << tmux.Screen();
  // F6 is the program's key, not the desktop's: cat gets its sequence.
  tmux.Keys("F6 Enter");
  EXPECT_TRUE(tmux.WaitFor("^[[17~")) << tmux.Screen();
  // The program's end leaves the running console; closing it asks first, and the last window
  // closed ends reda with the program's code.
  tmux.Keys("M-Tab");
  tmux.Keys("q Enter");
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(std::ifstream(status).good()) << tmux.Screen();
  tmux.Keys("M-F4");
  ASSERT_TRUE(tmux.WaitFor("This program is still running. Do you want to end it?"))
      << tmux.Screen();
  tmux.Keys("y");
  const std::string code = ExitCodeIn(status);
  EXPECT_EQ(code, "0") << tmux.Screen();
}

// A console behind the program's window keeps writing; only the rows it shows in are drawn, so
// nothing of it comes through the window in front.
TEST(FullScreenWindow, AConsoleBehindAnotherWindowDrawsNothingOverIt) {
  if (!Shell("command -v tmux >/dev/null 2>&1")) GTEST_SKIP() << "tmux is not installed";
  test_support::TempFolder fixture("e2e-tmux-covered");
  const std::string status = fixture.Host("status");
  TmuxSession tmux(WindowWithHostPath(fixture.root(), status));
  ASSERT_TRUE(AtTheProgramPrompt(tmux));
  tmux.Keys(ShellQuoted("sh -c \"while :; do echo be''hind; sleep 0.02; done\"") + " Enter");
  ASSERT_TRUE(tmux.WaitFor("behind")) << tmux.Screen();
  tmux.Keys("C-] n");  // the program's window to the front, over the whole console
  ASSERT_TRUE(tmux.WaitForInsteadOf("Enter a File Spec:", "behind")) << tmux.Screen();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(tmux.Screen().find("behind"), std::string::npos) << tmux.Screen();
  tmux.Keys("C-] n");  // and back: the console shows again, whole
  EXPECT_TRUE(tmux.WaitFor("behind")) << tmux.Screen();
}

// Closing the program's window is an end request, which bounds how long a busy program may take
// to end; it must not end the consoles of programs that still run.
TEST(FullScreenWindow, ClosingTheProgramsWindowLeavesRunningConsoles) {
  NEED_TMUX();
  test_support::TempFolder fixture("e2e-tmux-close");
  const std::string status = fixture.Host("status");
  TmuxSession tmux(WindowWithHostPath(fixture.root(), status));
  ASSERT_TRUE(AtTheProgramPrompt(tmux));
  tmux.Keys("cat Enter");
  ASSERT_TRUE(tmux.WaitFor("[-] cat")) << tmux.Screen();

  // The prefix key and Tab: the focus to the program's window, which Alt+F4 closes.
  tmux.Keys("C-] Tab");
  tmux.Keys("M-F4");
  ASSERT_TRUE(tmux.WaitForInsteadOf("[-] cat", "Sample Win32 API Program")) << tmux.Screen();
  // Well past the end deadline, the console and reda are still there.
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(std::ifstream(status).good()) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("[-] cat"), std::string::npos) << tmux.Screen();
  // Its program's end leaves its window, with the end in its caption, until it is closed.
  tmux.Keys("C-d");
  ASSERT_TRUE(tmux.WaitFor("(Finished, exit 0) cat")) << tmux.Screen();
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(std::ifstream(status).good()) << tmux.Screen();
  // An ended window does not keep the focus; given it, q closes it.
  tmux.Keys("q");
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(std::ifstream(status).good()) << tmux.Screen();
  tmux.Keys("M-Tab");
  tmux.Keys("q");
  const std::string code = ExitCodeIn(status);
  EXPECT_EQ(code, "255") << tmux.Screen();
}

// A program that writes without pause takes no more than its turn: the program's window and
// another console answer meanwhile, and Ctrl+C in the flooding console ends its program.
TEST(FullScreenWindow, AFloodingConsoleLeavesTheDesktopLive) {
  if (!Shell("command -v tmux >/dev/null 2>&1")) GTEST_SKIP() << "tmux is not installed";
  test_support::TempFolder fixture("e2e-tmux-flood");
  const std::string status = fixture.Host("status");
  TmuxSession tmux(WindowWithHostPath(fixture.root(), status));
  ASSERT_TRUE(AtTheProgramPrompt(tmux));
  // A click on a window's task-bar button brings it to the front with the focus.
  const auto clickButton = [&](const std::string& label) {
    const std::string screen = tmux.Screen();
    const size_t button = screen.rfind("[" + label);
    if (button == std::string::npos) return false;
    const size_t lineStart = screen.rfind('\n', button) + 1;
    const int row = static_cast<int>(
        std::count(screen.begin(), screen.begin() + static_cast<std::ptrdiff_t>(button), '\n'));
    const int column = static_cast<int>(button - lineStart) + 2;
    tmux.Mouse({{0, column, row}, {3, column, row}});
    return true;
  };
  tmux.Keys("yes Enter");
  ASSERT_TRUE(tmux.WaitFor("[-] yes")) << tmux.Screen();
  ASSERT_TRUE(clickButton(" Sample")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitForInsteadOf("[-]  Sample", "[-] yes")) << tmux.Screen();
  tmux.Keys("nothing Enter");
  tmux.Keys(ShellQuoted("sh -c \"echo second-o''k; exec cat\"") + " Enter");
  ASSERT_TRUE(tmux.WaitFor("second-ok")) << tmux.Screen();
  tmux.Keys("typed Enter");
  const auto echoed = [&] {
    const std::string now = tmux.Screen();
    const size_t first = now.find("typed");
    return first != std::string::npos && now.find("typed", first + 1) != std::string::npos;
  };
  for (int i = 0; i < 100 && !echoed(); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(echoed()) << "cat answers beside the flood\n" << tmux.Screen();

  ASSERT_TRUE(clickButton("yes ")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitForInsteadOf("[-] yes", "[-] sh")) << tmux.Screen();
  tmux.Keys("C-c");
  EXPECT_TRUE(tmux.WaitFor("yes (exit 130)")) << tmux.Screen();
}

// Stopped and continued, the desktop gets its mouse mode back: motion while a button is held.
TEST(FullScreenWindow, AStopAndContinueKeepTheMouseMode) {
  if (!Shell("command -v tmux >/dev/null 2>&1")) GTEST_SKIP() << "tmux is not installed";
  test_support::TempFolder fixture("e2e-tmux-stop");
  TmuxSession tmux("cd " + ShellQuoted(fixture.root()) + " && env -i TERM=screen " +
                   ShellQuoted(RedaBinary()) + " --ui=window; sleep 30");
  ASSERT_TRUE(tmux.WaitFor("Enter a File Spec:")) << tmux.Screen();
  const auto format = [&](const std::string& f) {
    const std::string out = tmux.Command("display -p " + ShellQuoted(f));
    return out.substr(0, out.find('\n'));
  };
  const std::string flags = "#{mouse_standard_flag}#{mouse_button_flag}";
  ASSERT_EQ(format(flags), "01");
  std::string pid;
  ASSERT_TRUE(Shell("pgrep -P " + format("#{pane_pid}"), &pid));
  pid = pid.substr(0, pid.find('\n'));
  // Where nothing can stop reda (no shell with job control) curses takes the screen back at once.
  ASSERT_TRUE(Shell("kill -TSTP " + pid));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(Shell("kill -CONT " + pid));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(format(flags), "01");
}

// A console whose program has ended gives the focus back: what is typed next reaches the
// program's prompt, whenever it is typed.
TEST(FullScreenWindow, KeysAfterAFinishedConsoleReachTheProgram) {
  NEED_TMUX();
  test_support::TempFolder fixture("e2e-tmux-focus");
  fixture.File("found.txt", "1");
  const std::string status = fixture.Host("status");
  TmuxSession tmux(WindowWithHostPath(fixture.root(), status));
  ASSERT_TRUE(AtTheProgramPrompt(tmux));
  tmux.Keys("'ls -la /etc' Enter");
  ASSERT_TRUE(tmux.WaitFor("(exit 0)]")) << "its task-bar button says it ended\n" << tmux.Screen();
  std::this_thread::sleep_for(500ms);
  tmux.Keys("'*.txt' Enter");
  EXPECT_TRUE(tmux.WaitFor("found.txt    = found.txt")) << tmux.Screen();
}

// A console ending behind the focused window says so on its task-bar button all the same.
TEST(FullScreenWindow, AConsoleThatEndsUnfocusedShowsItOnItsButton) {
  NEED_TMUX();
  test_support::TempFolder fixture("e2e-tmux-background-end");
  const std::string status = fixture.Host("status");
  TmuxSession tmux(WindowWithHostPath(fixture.root(), status));
  ASSERT_TRUE(AtTheProgramPrompt(tmux));
  tmux.Keys(ShellQuoted("sh -c \"echo started; sleep 1; exit 3\"") + " Enter");
  ASSERT_TRUE(tmux.WaitFor("started")) << tmux.Screen();
  tmux.Keys("C-] n");  // the focus back to the program's window
  EXPECT_TRUE(tmux.WaitFor("(exit 3)]")) << tmux.Screen();
}

// A program that asks for the mouse gets the clicks in its window's text area.
TEST(FullScreenWindow, AClickReachesAProgramThatAskedForTheMouse) {
  NEED_TMUX();
  test_support::TempFolder fixture("e2e-tmux-mouse-program");
  const std::string status = fixture.Host("status");
  TmuxSession tmux(WindowWithHostPath(fixture.root(), status));
  ASSERT_TRUE(AtTheProgramPrompt(tmux));
  tmux.Keys(ShellQuoted("sh -c \"printf '\\033[?1000hasked-'; exec cat -v\"") + " Enter");
  ASSERT_TRUE(tmux.WaitFor("asked-")) << tmux.Screen();
  tmux.Mouse({{0, 20, 10}, {3, 20, 10}});
  tmux.Keys("Enter");
  EXPECT_TRUE(tmux.WaitFor("^[[M")) << tmux.Screen();
}

// Select All and Copy from a console's Edit menu put its text, and no frame, on the host
// terminal's clipboard: tmux's paste buffer.
TEST(FullScreenWindow, CopyPutsOneWindowsTextOnTheClipboard) {
  NEED_TMUX();
  test_support::TempFolder fixture("e2e-tmux-copy");
  const std::string status = fixture.Host("status");
  TmuxSession tmux(WindowWithHostPath(fixture.root(), status));
  tmux.Command("set -s set-clipboard on");
  ASSERT_TRUE(AtTheProgramPrompt(tmux));
  tmux.Keys(ShellQuoted("sh -c \"echo copy-''me; exec cat\"") + " Enter");
  ASSERT_TRUE(tmux.WaitFor("copy-me")) << tmux.Screen();
  tmux.Keys("M-Space e s Enter");
  std::string buffer;
  for (int i = 0; i < 100 && buffer.find("copy-me") == std::string::npos; ++i) {
    std::this_thread::sleep_for(50ms);
    buffer = tmux.Command("show-buffer 2>/dev/null");
  }
  EXPECT_EQ(buffer, "copy-me");
}

// --trace=window shows each bridged call live, beside the program's window.
TEST(FullScreenWindow, TheTraceWindowShowsEachBridgedCallLive) {
  NEED_TMUX();
  test_support::TempFolder fixture("e2e-tmux-trace");
  fixture.File("one.txt", "1");
  TmuxSession tmux("cd " + ShellQuoted(fixture.root()) + " && env -i TERM=\"$TERM\" " +
                       ShellQuoted(RedaBinary()) + " --ui=window --trace=window; sleep 30",
                   180);
  ASSERT_TRUE(tmux.Started());
  ASSERT_TRUE(tmux.WaitFor("Enter a File Spec:")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("[-] Relay trace"), std::string::npos) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("relay: kernel32!GetVersionExA("), std::string::npos)
      << tmux.Screen();
  tmux.Keys("'*.txt' Enter");
  EXPECT_TRUE(tmux.WaitFor("FindFirstFileA(")) << "the call the listing made, as it ran\n"
                                               << tmux.Screen();
}

// A start that fails, or a program that ends at once without a word, would look like success:
// the task bar's right end says what became of it, until the next start.
TEST(FullScreenWindow, TheTaskBarSaysWhatBecameOfAStart) {
  NEED_TMUX();
  test_support::TempFolder fixture("e2e-tmux-outcome");
  const std::string status = fixture.Host("status");
  TmuxSession tmux(WindowWithHostPath(fixture.root(), status));
  ASSERT_TRUE(AtTheProgramPrompt(tmux));
  tmux.Keys("nosuchprog Enter");
  EXPECT_TRUE(tmux.WaitFor("nosuchprog: The system cannot find the file specified."))
      << tmux.Screen();
  tmux.Keys("nothing Enter");
  ASSERT_TRUE(tmux.WaitFor("Enter a Program name:")) << tmux.Screen();
  tmux.Keys("false Enter");
  EXPECT_TRUE(tmux.WaitForInsteadOf("false: exit 1", "nosuchprog: The system")) << tmux.Screen();
}

// A fatal signal while the full-screen window is up leaves the relay trace written up to the
// last call, and the terminal given back.
TEST(FullScreenWindow, AFatalSignalLeavesTheTraceWritten) {
  NEED_TMUX();
  test_support::TempFolder fixture("e2e-tmux-trace");
  const std::string trace = fixture.Host("trace.log"), pid = fixture.Host("pid");
  // exec keeps the shell's pid, written first, for reda.
  TmuxSession tmux("cd " + ShellQuoted(fixture.root()) + " && echo $$ > " + ShellQuoted(pid) +
                   " && exec env -i TERM=screen " + ShellQuoted(RedaBinary()) + " --ui=window " +
                   ShellQuoted("--trace=" + trace));
  ASSERT_TRUE(tmux.Started());
  ASSERT_TRUE(tmux.WaitFor("Enter a File Spec:")) << tmux.Screen();
  pid_t reda = 0;
  std::ifstream(pid) >> reda;
  ASSERT_GT(reda, 0);
  ASSERT_EQ(kill(reda, SIGQUIT), 0);
  std::string written;
  for (int i = 0; i < 100 && (kill(reda, 0) == 0 || written.empty()); ++i) {
    std::this_thread::sleep_for(50ms);
    std::ostringstream text;
    text << std::ifstream(trace).rdbuf();
    written = text.str();
  }
  ASSERT_FALSE(written.empty()) << "the trace was lost";
  EXPECT_EQ(written.rfind("relay: kernel32!GetVersionExA(", 0), 0u) << written;
  EXPECT_NE(written.find("relay: kernel32!GetDriveTypeA("), std::string::npos) << written;
  EXPECT_EQ(written.back(), '\n');
}

}  // namespace
}  // namespace e2e
