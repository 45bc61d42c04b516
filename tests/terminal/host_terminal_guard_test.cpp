#include "machine/terminal/host_terminal_guard.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "tests/support/read_until_quiet.h"

namespace {

using machine::terminal::HostTerminalGuard;

struct Pty {
  int master, slave;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master);
    unlockpt(master);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~Pty() {
    close(slave);
    close(master);
  }
  tcflag_t LocalModes() const {
    termios t;
    tcgetattr(slave, &t);
    return t.c_lflag;
  }
  void MakeRaw() const {
    termios t;
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
  }
  std::string Read() const { return test_support::ReadUntilQuiet(master); }
};

TEST(HostTerminalGuardTest, TheNormalWayOutPutsTheSettingsBack) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  const tcflag_t shell = pty.LocalModes();
  ASSERT_NE(shell & ICANON, 0u);
  {
    HostTerminalGuard guard(pty.slave);
    pty.MakeRaw();  // as curses leaves it
    ASSERT_EQ(pty.LocalModes() & ICANON, 0u);
  }
  EXPECT_EQ(pty.LocalModes(), shell);
}

TEST(HostTerminalGuardTest, AFatalSignalResetsTheTerminalAndStillKills) {
  for (int sig : {SIGSEGV, SIGABRT, SIGTERM, SIGBUS, SIGFPE}) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    const tcflag_t shell = pty.LocalModes();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      HostTerminalGuard guard(pty.slave);
      pty.MakeRaw();
      guard.SetResetSequence("<reset>");
      raise(sig);
      _exit(0);  // not reached: the signal kills after the handler
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << sig;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(pty.Read(), "<reset>") << sig;
    EXPECT_EQ(pty.LocalModes(), shell) << sig;
  }
}

}  // namespace
