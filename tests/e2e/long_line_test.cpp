// A line that never ends costs reda no more memory than a short one: what lies past the
// program's room is dropped as it arrives.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "tests/e2e/fixture.h"
#include "tests/e2e/reda_process.h"
#include "tests/support/temp_folder.h"

namespace e2e {
namespace {

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

// reda's peak resident size in KiB after a first line of `lineBytes` bytes and the end of input;
// -1 when it did not end with 0.
long PeakKiBWithALineOf(size_t lineBytes, const std::string& cwd) {
  Launch launch = PlainLaunch(cwd, {"--drive=C=" + cwd});
  std::vector<std::string> argv{RedaBinary()};
  argv.insert(argv.end(), launch.args.begin(), launch.args.end());
  std::signal(SIGPIPE, SIG_IGN);  // a reda gone early fails the write, not the test process
  int in[2];
  if (pipe(in) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(in[0], 0);
    dup2(null, 1);
    dup2(null, 2);
    close(in[1]);
    if (chdir(cwd.c_str()) == 0)
      execve(argv[0].c_str(), Pointers(argv).data(), Pointers(launch.env).data());
    _exit(127);
  }
  close(in[0]);
  const std::string piece(1 << 20, 'x');
  bool written = true;
  for (size_t sent = 0; sent < lineBytes && written; sent += piece.size()) {
    const size_t size = std::min(piece.size(), lineBytes - sent);
    written = write(in[1], piece.data(), size) == static_cast<ssize_t>(size);
  }
  written = written && write(in[1], "\n", 1) == 1;
  close(in[1]);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return -1;
  return written && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

TEST(LongLineTest, AHugeLineTakesNoMoreMemoryThanAShortOne) {
  test_support::TempFolder folder("long-line");
  const long shortLine = PeakKiBWithALineOf(10, folder.root());
  const long hugeLine = PeakKiBWithALineOf(size_t{256} << 20, folder.root());
  ASSERT_GT(shortLine, 0);
  ASSERT_GT(hugeLine, 0);
  EXPECT_LT(hugeLine, shortLine + 16L * 1024) << "KiB: " << shortLine << " and " << hugeLine;
}

}  // namespace
}  // namespace e2e
