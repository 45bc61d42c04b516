// The plain front end through the window, with files, pipes and a pseudo-terminal in place of
// standard input, output and error.
#include "machine/terminal/plain/plain_front_end.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <thread>

#include "machine/machine.h"
#include "machine/terminal/window/terminal_window.h"
#include "platform/user16.h"
#include "tests/support/fd_contents.h"
#include "tests/support/read_until_quiet.h"

namespace {

using namespace machine::terminal;
using test_support::ContentsOf;

int MemoryFile(std::string_view contents) {
  const int fd = memfd_create("plain", MFD_CLOEXEC);
  EXPECT_EQ(write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
  lseek(fd, 0, SEEK_SET);
  return fd;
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
  EXPECT_EQ(ContentsOf(p.out),
            "Win32 Init Status = FALSE\r\na\x1b[0m\x07\xff\nEnter: abc\r\nNext: x y\r\n\r\n\r\n");
  EXPECT_EQ(ContentsOf(p.err), "");
  // Nothing shows this window's model, so the text is not kept there.
  EXPECT_EQ(p.window.Screen().RowText(0), "");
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
  EXPECT_EQ(ContentsOf(p.out), "abc\r\na\r\ntail\r\n\r\n");
}

std::string Repeated(std::string_view text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// What lies past the room is dropped as it is read; the line after it is whole, wherever the
// reads fall.
TEST(PlainFrontEndTest, ALineLongerThanManyReadsIsCutAndTheNextOneIsWhole) {
  const std::string_view wide = "\xc3\xa9";  // two bytes
  const struct {
    const char* what;
    std::string line, expected;
  } cases[] = {
      {"CR LF across a read's end", Repeated("x", 4095) + "\r\n", Repeated("x", 259)},
      {"many reads long", Repeated("y", 3 * 4096 + 17) + "\n", Repeated("y", 259)},
      {"a character across the cut", "a" + Repeated(wide, 3000) + "\n", "a" + Repeated(wide, 129)},
  };
  for (const auto& c : cases) {
    Plain p(c.line + "next\n");
    std::vector<std::string> lines;
    p.Run([&](TerminalWindow& w) {
      lines.push_back(w.ReadLine(259));
      lines.push_back(w.ReadLine(259));
      w.CloseTerminal();
    });
    EXPECT_EQ(lines, (std::vector<std::string>{c.expected, "next"})) << c.what;
  }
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
    EXPECT_EQ(ContentsOf(p.err), expected) << c.input;
    EXPECT_EQ(next, *c.input == 0 ? "" : "rest") << c.input;
    EXPECT_EQ(ContentsOf(p.out), next + "\r\n") << "the question is not in the window's output";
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
  EXPECT_EQ(ContentsOf(p.err), "Call32: Continue? [Yes/No] No\n");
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
  EXPECT_EQ(ContentsOf(p->out), "Enter a File Spec: ");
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
  EXPECT_EQ(ContentsOf(p.out), "before");
}

// Output held back meets a vanished reader when it goes out: when the room is full, at the next
// read, or at the end, whichever comes first; the program ends there with 255.
TEST(PlainFrontEndTest, AVanishedReaderEndsTheProgramWith255) {
  const std::string full(HeldOutput::kRoom + 1, 'x');
  const struct {
    const char* then;
    std::function<void(TerminalWindow&)> body;
    bool returns;  // the program's part comes back before the end
  } cases[] = {
      {"a write past the room", [&](TerminalWindow& w) { w.Write(full); }, false},
      {"a read", [](TerminalWindow& w) { w.ReadLine(259); }, false},
      {"closing the window", [](TerminalWindow& w) { w.CloseTerminal(); }, false},
      {"the program's own end", [](TerminalWindow&) {}, true},
  };
  for (const auto& c : cases) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    Plain p(MemoryFile(""), Answers::Ask, fds[1]);
    bool cameBack = false;
    EXPECT_EQ(p.Run([&](TerminalWindow& w) {
      w.Write("x");
      c.body(w);
      cameBack = true;
    }),
              255)
        << c.then;
    EXPECT_EQ(cameBack, c.returns) << c.then;
  }
}

// Standard output is held back, but never past a read, a message box or the end: the echo of a
// line read is out before the program goes on (where a program it starts writes next), and where
// standard output and error are one file the text comes in the order it was written.
TEST(PlainFrontEndTest, HeldOutputKeepsItsPlaceAmongReadsAndQuestions) {
  const int shared = MemoryFile("");
  Plain p(MemoryFile("abc\ny\n"), Answers::Ask, shared, dup(shared));
  std::string afterRead;
  p.Run([&](TerminalWindow& w) {
    w.Write("Enter: ");
    w.ReadLine(259);
    afterRead = ContentsOf(p.out);
    w.Write("listed\r\n");
    w.Dialogs().AskMessageBox("Continue?", "Call32", platform::MB_YESNO);
    w.Write("last");
  });
  EXPECT_EQ(afterRead, "Enter: abc\r\n");
  EXPECT_EQ(ContentsOf(p.out), "Enter: abc\r\nlisted\r\nCall32: Continue? [Yes/No] y\nlast");
}

// A task that faults mid-line: what it wrote is out by the time the fault is reported.
TEST(PlainFrontEndTest, HeldOutputCanGoOutBeforeAFaultIsReported) {
  Plain p("");
  std::string outAtReport;
  const int code = p.machine.RunTask(
      [&] {
        p.window.InitTerminal();
        p.window.Write("no line end yet");
        p.machine.memory().Load<uint8_t>(platform::FarPtr());
      },
      [&] {
        p.window.SendHeldOutput();
        outAtReport = ContentsOf(p.out);
      });
  EXPECT_EQ(code, machine::Machine::kFaultExitCode);
  EXPECT_EQ(outAtReport, "no line end yet");
}

// The prompt is out while the read waits for the line, which here comes only once it is seen.
TEST(PlainFrontEndTest, APromptIsOutWhileTheReadWaits) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Plain p(fds[0]);
  std::atomic<bool> promptSeen = false;
  std::thread typist([&] {
    char seen[16] = {};
    for (int i = 0; i < 500 && !promptSeen; ++i) {
      promptSeen =
          pread(p.out, seen, sizeof seen, 0) == 7 && std::string_view(seen, 7) == "Enter: ";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(write(fds[1], "abc\n", 4), 4);
  });
  p.Run([](TerminalWindow& w) {
    w.Write("Enter: ");
    w.ReadLine(259);
  });
  typist.join();
  close(fds[1]);
  EXPECT_TRUE(promptSeen);
}

// Every byte arrives once and in order, however the writes fall against the room.
TEST(PlainFrontEndTest, HeldOutputArrivesWhole) {
  const size_t room = HeldOutput::kRoom;
  const struct {
    const char* name;
    std::vector<size_t> sizes;
  } cases[] = {
      {"small pieces past the room", std::vector<size_t>(3 * room / 7 + 5, 7)},
      {"one piece larger than the room", {10, 2 * room + 3, 10}},
      {"pieces that fill the room exactly", {room - 1, 1, room}},
  };
  for (const auto& c : cases) {
    Plain p("");
    std::string expected;
    p.Run([&](TerminalWindow& w) {
      for (const size_t size : c.sizes) {
        std::string piece;
        for (size_t i = 0; i < size; ++i)
          piece += static_cast<char>('a' + (expected.size() + i) % 23);
        expected += piece;
        w.Write(piece);
      }
    });
    EXPECT_EQ(ContentsOf(p.out), expected) << c.name;
  }
}

// A fatal signal does not lose what is held: it is written before the process goes, and the
// process goes as the signal says.
TEST(PlainFrontEndTest, AFatalSignalWritesTheHeldOutputFirst) {
  const int out = MemoryFile("");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Plain p(MemoryFile(""), Answers::Ask, dup(out));
    p.Run([](TerminalWindow& w) {
      w.Write("held back");
      raise(SIGXFSZ);  // as a file size limit would send it
    });
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  EXPECT_EQ(ContentsOf(out), "held back");
  close(out);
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

// What a started program writes reaches a terminal as the program's own text does.
TEST(PlainFrontEndTest, AStartedProgramsControlCharactersReachATerminalEscaped) {
  Pty pty(true);
  Plain p(MemoryFile(""), Answers::Ask, pty.slave, dup(pty.slave));
  p.machine.win32().launcher.SetConsoleHost(p.window.Consoles());
  p.Run([&](TerminalWindow& w) {
    auto started = p.machine.win32().launcher.Start(
        {.commandLine = "printf \"a\\033]0;title\\007\\033[?1049hb\\n\""});
    ASSERT_TRUE(started);
    ASSERT_TRUE((*started)->Wait(5000));
    w.ReadLine(10);  // the end of input, with what the program wrote before it
    w.CloseTerminal();
  });
  p.machine.win32().launcher.SetConsoleHost(nullptr);
  EXPECT_EQ(test_support::ReadUntilQuiet(pty.master), "a^[]0;title^G^[[?1049hb\n\r\n");
}

}  // namespace
