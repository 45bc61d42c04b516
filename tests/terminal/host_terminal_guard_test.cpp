#include "machine/terminal/curses/host_terminal_guard.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>

#include "machine/signals/end_watch.h"
#include "machine/signals/fatal_signals.h"
#include "tests/support/read_until_quiet.h"

namespace {

using namespace machine::terminal;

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
  // Crashes, and signals that a limit passed or another program sends.
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGXCPU, SIGXFSZ, SIGRTMIN + 3}) {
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

// Whether the host's default action for `sig` ends the process, as a child finds out.
bool DefaultEndsTheProcess(int sig) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
  }
  return WIFSIGNALED(status);
}

// Every signal that would end the process has one owner that puts things right first: the end
// watch (an end request), the end deadline, or the guard. Nothing else is caught by the guard.
TEST(HostTerminalGuardTest, EverySignalThatEndsTheProcessHasOneHandler) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  const std::vector<int> fatal = FatalSignals();
  const auto owners = [&](int sig) {
    return std::count(fatal.begin(), fatal.end(), sig) +
           std::count(std::begin(kEndSignals), std::end(kEndSignals), sig) +
           (sig == DeadlineSignal() ? 1 : 0);
  };
  HostTerminalGuard guard(pty.slave);
  EndWatch watch;
  watch.Arm();
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;  // no handler can see them
    const bool ends = DefaultEndsTheProcess(sig);
    EXPECT_EQ(owners(sig), ends ? 1 : 0) << "signal " << sig;
    struct sigaction now;
    sigaction(sig, nullptr, &now);
    if (ends) {
      EXPECT_NE(now.sa_handler, SIG_DFL) << "signal " << sig;
    }
  }
}

}  // namespace
