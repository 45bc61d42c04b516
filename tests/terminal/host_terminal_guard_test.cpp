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

#include "machine/kernel16/relay_trace.h"
#include "machine/signals/end_watch.h"
#include "machine/signals/fatal_signals.h"
#include "machine/terminal/plain/held_output.h"
#include "tests/support/read_until_quiet.h"

namespace {

using namespace machine::terminal;
namespace signals = machine::signals;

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

// Every signal that would end the process has one owner: the end watch's four are requests to
// end the program; for every other one, the deadline's included, the one handler runs every
// fatal action in their order (the terminal's reset, the held output, the relay trace) and the
// signal still ends the process.
TEST(HostTerminalGuardTest, EverySignalThatEndsTheProcessHasOneHandler) {
  const std::vector<int> fatal = signals::FatalSignals();
  const std::string traceLine = "relay: kernel32!GetTickCount(0x00000007) = 0x00000007\n";
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;  // no handler can see them
    const bool request =
        std::count(std::begin(signals::kEndSignals), std::end(signals::kEndSignals), sig) > 0;
    const long owners =
        std::count(fatal.begin(), fatal.end(), sig) + request + (sig == signals::DeadlineSignal());
    const bool ends = DefaultEndsTheProcess(sig);
    ASSERT_EQ(owners, ends ? 1 : 0) << "signal " << sig;
    if (!ends) continue;
    if (request) {
      signals::EndWatch watch;
      watch.Arm();
      struct sigaction now;
      sigaction(sig, nullptr, &now);
      EXPECT_NE(now.sa_handler, SIG_DFL) << "signal " << sig;
      continue;
    }
    // Everything the window can have up, all writing to one pipe so the order shows.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(out[0]);
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      const platform::Memory memory{nullptr, 0, nullptr, nullptr};
      const machine::win32::Export getTickCount{"GetTickCount", "i", nullptr};
      const uint32_t arg = 7;
      std::FILE* traceFile = fdopen(dup(out[1]), "w");
      machine::kernel16::RelayTrace trace(traceFile);
      trace.Write(memory, {"kernel32", &getTickCount, &arg, &arg, 1, 0, 7});
      HeldOutput held(out[1]);
      held.Hold("<held>");
      HostTerminalGuard guard(out[1]);
      guard.SetResetSequence("<reset>");
      signals::EndWatch watch;
      watch.Arm();
      raise(sig);
      _exit(0);
    }
    close(out[1]);
    std::string written;
    char chunk[256];
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) written.append(chunk, n);
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig;
    EXPECT_EQ(written, "<reset><held>" + traceLine) << "signal " << sig;
  }
}

}  // namespace
