// The plain front end through the window, with files, pipes and a pseudo-terminal in place of
// standard input, output and error.
#include "machine/terminal/plain_front_end.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "machine/machine.h"
#include "machine/terminal/terminal_window.h"
#include "platform/user16.h"
#include "tests/support/read_until_quiet.h"

namespace {

using namespace machine::terminal;

int MemoryFile(std::string_view contents) {
  const int fd = memfd_create("plain", MFD_CLOEXEC);
  EXPECT_EQ(write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
  lseek(fd, 0, SEEK_SET);
  return fd;
}

std::string Contents(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  lseek(fd, 0, SEEK_SET);
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

// A machine and a plain window over the given standard input.
struct Plain {
  machine::Machine machine;
  int in, out, err;
  TerminalWindow window;

  explicit Plain(int inFd, Answers answers = Answers::Ask, int outFd = MemoryFile(""),
                 int errFd = MemoryFile(""))
      : in(inFd),
        out(outFd),
        err(errFd),
        window(machine.cpu(), machine.runtime(), std::make_unique<PlainFrontEnd>(in, out, err),
               "REDA.EXE", answers) {}
  explicit Plain(std::string_view input, Answers answers = Answers::Ask)
      : Plain(MemoryFile(input), answers) {}
  ~Plain() {
    close(in);
    close(out);
    close(err);
  }
  int Run(const std::function<void(TerminalWindow&)>& body) {
    return machine.RunTask([&] {
      window.InitTerminal();
      body(window);
    });
  }
};

TEST(PlainFrontEndTest, WritesExactlyTheBytesAndEchoesEachLineRead) {
  Plain p("abc\nx y\r\n");
  std::vector<std::string> lines;
  EXPECT_EQ(p.Run([&](TerminalWindow& w) {
    w.Write("Win32 Init Status = ");
    w.WriteBool(false);
    w.WriteLn();
    w.Write("a\x1b[0m\x07\xff\n");
    w.Write("Enter: ");
    lines.push_back(w.ReadLine(259));
    w.Write("Next: ");
    lines.push_back(w.ReadLine(259));
    lines.push_back(w.ReadLine(259));  // end of input: an empty line, echoed
    lines.push_back(w.ReadLine(259));
    w.CloseTerminal();
  }),
            0);
  EXPECT_EQ(lines, (std::vector<std::string>{"abc", "x y", "", ""}));
  EXPECT_EQ(Contents(p.out),
            "Win32 Init Status = FALSE\r\na\x1b[0m\x07\xff\nEnter: abc\r\nNext: x y\r\n\r\n\r\n");
  EXPECT_EQ(Contents(p.err), "");
  // The model shows what the window would: the echo included.
  EXPECT_EQ(p.window.Screen().RowText(1),
            "a\x1b[0m\x07\xef\xbf\xbd"
            "Enter: abc");
}

TEST(PlainFrontEndTest, KeepsAtMostTheRoomGivenAndTakesALastLineWithoutItsEnd) {
  Plain p("abcdef\na\xc3\xa9\ntail");
  std::vector<std::string> lines;
  p.Run([&](TerminalWindow& w) {
    lines.push_back(w.ReadLine(3));
    lines.push_back(w.ReadLine(2));  // never half a character
    lines.push_back(w.ReadLine(259));
    lines.push_back(w.ReadLine(259));
    w.CloseTerminal();
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"abc", "a", "tail", ""}));
  EXPECT_EQ(Contents(p.out), "abc\r\na\r\ntail\r\n\r\n");
}

TEST(PlainFrontEndTest, MessageBoxAnswersComeFromStandardInput) {
  struct Case {
    const char* input;
    int16_t answer;
    const char* stderrText;
  };
  const std::string ask = "Call32: Error calling 32 bit function, continue? [Yes/No] ";
  for (const Case& c : std::vector<Case>{
           {"y\nrest\n", platform::IDYES, "y\n"},
           {"YES\nrest\n", platform::IDYES, "YES\n"},
           {"n\nrest\n", platform::IDNO, "n\n"},
           {"No\nrest\n", platform::IDNO, "No\n"},
           {"maybe\n\nn\nrest\n", platform::IDNO, "maybe\n|\n|n\n"},  // asked again each time
           {"", platform::IDNO, "No\n"},                              // end of input
       }) {
    Plain p(c.input);
    int16_t answer = 0;
    std::string next;
    p.Run([&](TerminalWindow& w) {
      answer = w.Dialogs().AskMessageBox("Error calling 32 bit function, continue?", "Call32",
                                         platform::MB_YESNO | platform::MB_ICONQUESTION);
      next = w.ReadLine(259);  // the answer's line is used up, the next one is not
      w.CloseTerminal();
    });
    EXPECT_EQ(answer, c.answer) << c.input;
    std::string expected = ask;
    for (const char* t = c.stderrText; *t != 0; ++t)
      expected += *t == '|' ? ask : std::string(1, *t);
    EXPECT_EQ(Contents(p.err), expected) << c.input;
    EXPECT_EQ(next, *c.input == 0 ? "" : "rest") << c.input;
    EXPECT_EQ(Contents(p.out), next + "\r\n") << "the question is not in the window's output";
  }
}

TEST(PlainFrontEndTest, ScriptedAnswersStillShowTheQuestion) {
  Plain p("y\n", Answers::No);
  int16_t answer = 0;
  p.Run([&](TerminalWindow& w) {
    answer = w.Dialogs().AskMessageBox("Continue?", "Call32", platform::MB_YESNO);
    EXPECT_EQ(w.ReadLine(259), "y");  // standard input is left alone
    w.CloseTerminal();
  });
  EXPECT_EQ(answer, platform::IDNO);
  EXPECT_EQ(Contents(p.err), "Call32: Continue? [Yes/No] No\n");
}

TEST(PlainFrontEndTest, SigintWakesABlockedReadAndEndsWith255ThroughTheExitHooks) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);  // nothing ever comes: the read blocks until the signal
  auto p = std::make_unique<Plain>(fds[0]);
  bool earlierHookRan = false;
  p->machine.runtime().SetExitProc(p->machine.cpu().Register(
      "earlier",
      [](void* ran, platform::Cpu& cpu) -> uint32_t {
        *static_cast<bool*>(ran) = true;
        cpu.ReturnFar(0);
        return 0;
      },
      &earlierHookRan));
  std::thread interrupter([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(getpid(), SIGINT);
  });
  const int code = p->Run([](TerminalWindow& w) {
    w.Write("Enter a File Spec: ");
    w.ReadLine(259);
    ADD_FAILURE() << "the read came back";
  });
  interrupter.join();
  close(fds[1]);
  EXPECT_EQ(code, 255);
  EXPECT_TRUE(earlierHookRan);
  EXPECT_EQ(Contents(p->out), "Enter a File Spec: ");
  p.reset();

  struct sigaction now;
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "the window's handler outlived its run";
}

TEST(PlainFrontEndTest, SigintBeforeAWriteEndsTheProgramThere) {
  Plain p("");
  EXPECT_EQ(p.Run([](TerminalWindow& w) {
    w.Write("before");
    raise(SIGINT);
    w.Write("after");
    ADD_FAILURE() << "the write came back";
  }),
            255);
  EXPECT_EQ(Contents(p.out), "before");
}

TEST(PlainFrontEndTest, AVanishedReaderEndsTheProgramWith255) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  Plain p(MemoryFile(""), Answers::Ask, fds[1]);
  EXPECT_EQ(p.Run([](TerminalWindow& w) {
    w.Write("x");
    ADD_FAILURE() << "the write came back";
  }),
            255);
}

// A pseudo-terminal: the slave side stands for the host terminal the program runs on.
struct Pty {
  int master = -1, slave = -1;
  explicit Pty(bool raw) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(slave, 0);
    if (raw) {
      termios t;
      tcgetattr(slave, &t);
      cfmakeraw(&t);
      tcsetattr(slave, TCSANOW, &t);
    }
  }
  ~Pty() { close(master); }  // the slave is closed by the window's owner
};

TEST(PlainFrontEndTest, ControlCharactersNeverReachATerminalAsControls) {
  Pty pty(true);
  Plain p(MemoryFile(""), Answers::Ask, pty.slave, dup(pty.slave));
  p.Run([](TerminalWindow& w) {
    w.Write(
        "a\x1b[2J\x9b"
        "b\x07\r\n");
    w.Dialogs().AskMessageBox("\x1b]0;title\x07", "Cap", platform::MB_OK);
    w.CloseTerminal();
  });
  EXPECT_EQ(test_support::ReadUntilQuiet(pty.master),
            "a^[[2J\xef\xbf\xbd"
            "b^G\r\nCap: ^[]0;title^G [OK] OK\n");
}

TEST(PlainFrontEndTest, ATerminalThatEchoesTypingIsNotEchoedTwice) {
  Pty pty(false);  // canonical input with echo, as a shell leaves it
  Plain p(pty.slave, Answers::Ask, dup(pty.slave));
  ASSERT_EQ(write(pty.master, "abc\n", 4), 4);
  std::string line;
  p.Run([&](TerminalWindow& w) {
    line = w.ReadLine(259);
    w.CloseTerminal();
  });
  EXPECT_EQ(line, "abc");
  EXPECT_EQ(test_support::ReadUntilQuiet(pty.master), "abc\r\n");  // the terminal's own echo, once
}

}  // namespace
