// The real reda as a shell would start it in unusual states: standard descriptors closed, the
// address space limited, bad options. Each run is forked here so that the child's descriptors
// and limits can be set before it starts.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

struct Outcome {
  std::string out, err;
  int exitCode = -1;  // -1: killed, because it did not end in time, or by a signal
};

// Runs reda with `args` and the input `input`; `inChild` runs in the child just before exec,
// to close descriptors or set limits. A run still going after ten seconds is killed.
Outcome RunReda(const std::vector<std::string>& args, const std::string& input,
                const std::function<void()>& inChild = {}) {
  int in[2], out[2], err[2];
  EXPECT_EQ(pipe(in) | pipe(out) | pipe(err), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (inChild) inChild();
    std::vector<char*> argv{const_cast<char*>(REDA_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(REDA_BINARY, argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  signal(SIGPIPE, SIG_IGN);
  (void)!write(in[1], input.data(), input.size());
  close(in[1]);

  Outcome outcome;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  pollfd fds[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[] = {&outcome.out, &outcome.err};
  int open = 2;
  while (open > 0 && Clock::now() < deadline) {
    if (poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  // A child can close its outputs and still not end.
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return outcome;
    }
    usleep(10000);
  }
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  return outcome;
}

class LauncherProcess : public testing::Test {
 protected:
  // The plain front end on a drive C: of the test's own, with no drives from the host's mounts.
  std::vector<std::string> Plain(std::vector<std::string> more = {}) const {
    std::vector<std::string> args{"--ui=plain", "--no-auto-drives", "--drive=C=" + folder_.root()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  test_support::TempFolder folder_{"launcher"};
};

// A closed input reads as its end, so the loop ends at once; closed output is discarded.
TEST_F(LauncherProcess, ClosedStandardDescriptorsAreEmptyInputAndDiscardedOutput) {
  const struct Case {
    std::vector<int> closed;
    bool seesOutput;
  } cases[] = {{{0}, true}, {{1}, false}, {{2}, true}, {{0, 1, 2}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("closed: " + testing::PrintToString(c.closed));
    // win31 with scripted answers writes its questions to standard error.
    const Outcome run = RunReda(Plain({"--system=win31", "--answer=yes"}), "", [&] {
      for (int fd : c.closed) close(fd);
    });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    if (c.seesOutput) {
      EXPECT_NE(run.out.find("Enter a Program name: "), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.out, "");
    }
  }
}

TEST_F(LauncherProcess, AMachineThatCannotBeSetUpIsAMessageAndExitCodeThree) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
  const Outcome run = RunReda(Plain(), "q\n", [] {
    const rlimit limit{rlim_t{60000} * 1024, rlim_t{60000} * 1024};  // as `ulimit -v 60000`
    setrlimit(RLIMIT_AS, &limit);
  });
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.err,
            "reda: cannot set up the machine: cannot reserve the machine's linear memory\n");
  EXPECT_EQ(run.out, "");
}

// Bad options, from the parser and from what the launcher finds later, end before anything starts.
TEST_F(LauncherProcess, BadOptionsEndWithExitCodeTwoAndAHint) {
  const struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--system"}, "reda: --system needs a value: --system=VALUE or --system VALUE\n"},
      {{"--colour"}, "reda: unknown option '--colour'\n"},
      {{"--trace", folder_.Host("no/such/folder/t.log")},
       "reda: --trace: cannot write '" + folder_.Host("no/such/folder/t.log") +
           "': No such file or directory\n"},
      {{"--ui=window"}, ""},  // standard input is no terminal; the reason is the front end's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome run = RunReda(c.args, "q\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(c.message.empty() ? "reda: --ui: " : c.message)) << run.err;
    EXPECT_TRUE(run.err.ends_with("Try 'reda --help' for more information.\n")) << run.err;
  }
}

}  // namespace
