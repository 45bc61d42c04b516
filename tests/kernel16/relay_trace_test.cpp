// The relay trace's lines held in a buffer: they reach the file when the trace goes or a fatal
// signal ends the process, and a file that cannot be written is told of once.
#include "machine/kernel16/relay_trace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "tests/support/temp_folder.h"

namespace machine::kernel16 {
namespace {

const win32::Export kGetTickCount{"GetTickCount", "i", nullptr};

// The line of call number `n`: its argument and result are n.
void WriteCall(RelayTrace& trace, const platform::Memory& memory, uint32_t n) {
  const uint32_t arg = n;
  trace.Write(memory, RelayCall{"kernel32", &kGetTickCount, &arg, &arg, 1, 0, n});
}

std::string Expected(uint32_t count) {
  std::string text;
  for (uint32_t n = 0; n < count; ++n) {
    text += "relay: kernel32!GetTickCount(" + Hex32(n) + ") = " + Hex32(n) + "\n";
  }
  return text;
}

std::string ReadAll(const std::string& path) {
  std::string text;
  if (std::FILE* f = std::fopen(path.c_str(), "r")) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
    std::fclose(f);
  }
  return text;
}

class RelayTraceBufferTest : public ::testing::Test {
 protected:
  platform::Memory memory_{nullptr, 0, nullptr, nullptr};  // no string argument is read
  test_support::TempFolder folder_{"relay"};
  const std::string path_ = folder_.root() + "/trace.log";
};

// More lines than the buffer holds, some still held when the trace goes or the signal comes.
constexpr uint32_t kCalls = 3000;

TEST_F(RelayTraceBufferTest, EveryLineReachesTheFileWhenTheTraceGoes) {
  std::FILE* file = std::fopen(path_.c_str(), "w");
  ASSERT_NE(file, nullptr);
  {
    RelayTrace trace(file);
    for (uint32_t n = 0; n < kCalls; ++n) WriteCall(trace, memory_, n);
  }
  std::fclose(file);
  EXPECT_EQ(ReadAll(path_), Expected(kCalls));
}

// A fatal signal, or the end deadline's handler that ends a busy machine at once (0 here).
// (Not SIGSEGV: the sanitizers' build reports that one itself and exits.)
TEST_F(RelayTraceBufferTest, AHardEndStillWritesTheLinesUpToTheLastCall) {
  for (const int sig : {SIGQUIT, SIGABRT, SIGUSR1, 0}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::FILE* file = std::fopen(path_.c_str(), "w");
      if (file == nullptr) _exit(1);
      RelayTrace trace(file);
      for (uint32_t n = 0; n < kCalls; ++n) WriteCall(trace, memory_, n);
      if (sig == 0) {
        RelayTrace::WriteArmedNow();
        _exit(0);
      }
      raise(sig);
      _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (sig == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << sig;
      EXPECT_EQ(WTERMSIG(status), sig);
    }
    EXPECT_EQ(ReadAll(path_), Expected(kCalls)) << sig;
  }
}

TEST_F(RelayTraceBufferTest, AFileThatCannotBeWrittenIsToldOnceAndTheCallsGoOn) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  const std::string errPath = folder_.root() + "/stderr";
  std::fflush(stderr);
  const int savedErr = dup(2);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(err, 0);
  dup2(err, 2);
  close(err);
  {
    RelayTrace trace(full);
    for (uint32_t n = 0; n < kCalls; ++n) WriteCall(trace, memory_, n);
    trace.Flush();
    WriteCall(trace, memory_, 0);
    trace.Flush();
  }
  std::fflush(stderr);
  dup2(savedErr, 2);
  close(savedErr);
  std::fclose(full);
  const std::string told = ReadAll(errPath);
  EXPECT_EQ(told,
            "reda: the relay trace cannot be written (No space left on device); it stops here\n");
}

}  // namespace
}  // namespace machine::kernel16
