// A program that computes without writing or reading still ends soon after an end request: the
// deadline gives the terminal back, writes what is held and ends the process with 255.
#include "machine/terminal/end_deadline.h"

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
#include "machine/terminal/host_terminal_guard.h"
#include "machine/terminal/plain_front_end.h"
#include "machine/terminal/terminal_window.h"
#include "tests/support/read_until_quiet.h"

namespace {

using namespace machine::terminal;

std::string Contents(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  lseek(fd, 0, SEEK_SET);
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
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
      machine::Machine machine;
      TerminalWindow window(machine.cpu(), machine.runtime(),
                            std::make_unique<PlainFrontEnd>(open("/dev/null", O_RDONLY), out,
                                                            open("/dev/null", O_WRONLY)),
                            "REDA.EXE");
      machine.RunTask([&] {
        window.InitTerminal();
        window.Write("written before the end");
        [[maybe_unused]] const ssize_t n = write(ready[1], "!", 1);
        volatile unsigned spin = 0;
        while (true) spin = spin + 1;  // never writes or reads again
      });
      _exit(0);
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
    EXPECT_EQ(Contents(out), "written before the end") << sig;
    for (const int fd : {master, tty, out, ready[0], ready[1]}) close(fd);
  }
}

}  // namespace
