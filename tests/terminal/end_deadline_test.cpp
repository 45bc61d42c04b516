// A program that computes without writing or reading still ends soon after an end request: the
// deadline gives the terminal back, writes what is held and ends the process with 255.
#include "machine/signals/end_deadline.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "machine/machine.h"
#include "machine/terminal/curses/curses_front_end.h"
#include "machine/terminal/curses/host_terminal_guard.h"
#include "machine/terminal/plain/plain_front_end.h"
#include "machine/terminal/window/terminal_window.h"
#include "tests/support/fd_contents.h"
#include "tests/support/read_until_quiet.h"

namespace {

using namespace machine::terminal;
using test_support::ContentsOf;

// A program that writes `text`, says so on `readyFd`, then computes without writing or reading
// again; only an end request ends it.
[[noreturn]] void ComputeAfterWriting(std::unique_ptr<FrontEnd> frontEnd, const char* text,
                                      int readyFd) {
  machine::Machine machine;
  TerminalWindow window(machine.cpu(), machine.runtime(), std::move(frontEnd), "REDA.EXE");
  machine.RunTask([&] {
    window.InitTerminal();
    window.Write(text);
    [[maybe_unused]] const ssize_t n = write(readyFd, "!", 1);
    volatile unsigned spin = 0;
    while (true) spin = spin + 1;
  });
  _exit(0);
}

// Waits for the child; a child still running after `seconds` is killed, and reported as such.
int WaitGuarded(pid_t child, int seconds) {
  int status = 0;
  for (int tick = 0; tick < seconds * 100; ++tick) {
    if (waitpid(child, &status, WNOHANG) == child) return status;
    poll(nullptr, 0, 10);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

TEST(EndDeadlineTest, ABusyProgramEndsOnARequestWithTheTerminalBack) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    const int tty = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(tty, 0);
    termios shell;
    tcgetattr(tty, &shell);
    const int out = memfd_create("out", MFD_CLOEXEC);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      HostTerminalGuard guard(tty);
      termios raw = shell;
      cfmakeraw(&raw);
      tcsetattr(tty, TCSANOW, &raw);
      guard.SetResetSequence("<reset>");
      ComputeAfterWriting(std::make_unique<PlainFrontEnd>(open("/dev/null", O_RDONLY), out,
                                                          open("/dev/null", O_WRONLY)),
                          "written before the end", ready[1]);
    }
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    kill(child, sig);
    const int status = WaitGuarded(child, 20);
    EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 255)
        << "signal " << sig << ", status " << status;
    EXPECT_EQ(test_support::ReadUntilQuiet(master), "<reset>") << sig;
    termios after;
    tcgetattr(tty, &after);
    EXPECT_EQ(after.c_lflag, shell.c_lflag) << sig;
    EXPECT_EQ(ContentsOf(out), "written before the end") << sig;
    for (const int fd : {master, tty, out, ready[0], ready[1]}) close(fd);
  }
}

// Ctrl+C typed in the full-screen window while the machine computes without a read: the
// terminal is the child's controlling one, as it is for reda started from a shell.
TEST(EndDeadlineTest, CtrlCTypedWhileTheMachineComputesEndsIt) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  const std::string slave = ptsname(master);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();
    const int tty = open(slave.c_str(), O_RDWR);  // becomes the controlling terminal
    dup2(tty, STDIN_FILENO);
    dup2(tty, STDOUT_FILENO);
    setenv("TERM", "xterm", 1);
    ComputeAfterWriting(std::make_unique<CursesFrontEnd>(), "computing", ready[1]);
  }
  pollfd waits[2] = {{master, POLLIN, 0}, {ready[0], POLLIN, 0}};
  char buffer[4096];
  bool computing = false;
  while (!computing && poll(waits, 2, 10000) > 0) {  // the screen drained, so it never blocks
    if (waits[0].revents & POLLIN) [[maybe_unused]]
      ssize_t n = read(master, buffer, sizeof buffer);
    computing = (waits[1].revents & POLLIN) != 0;
  }
  ASSERT_TRUE(computing);
  poll(nullptr, 0, 100);  // well inside the computation, past the window's last read
  ASSERT_EQ(write(master, "\x03", 1), 1);
  int status = -1;
  for (int tick = 0; tick < 2000 && waitpid(child, &status, WNOHANG) != child; ++tick) {
    test_support::ReadUntilQuiet(master, std::chrono::milliseconds(10));
  }
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    status = -1;
  }
  EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
  for (const int fd : {master, ready[0], ready[1]}) close(fd);
}

}  // namespace
