/*
 * Runs ExecProgram with real host programs and judges it by what they leave: files in the C:
 * folder, a process entry under /proc, or the arguments CreateProcessA received. The parameterised
 * tests ask Win32Available whether to expect a process identifier or WinExec's result. Since a
 * started program runs beside the test, its effects are polled for. Handles are compared around
 * the calls, in the fixture also heap blocks and the stack pointer, to show that nothing is kept.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "machine/win32/kernel32/kernel32.h"
#include "platform/win32_records.h"
#include "tests/win32api/api_rig.h"

namespace win32api_test {
namespace {

using machine::System;
namespace fs = std::filesystem;

// Started programs run on their own; their traces on the disk come when they come.
bool AppearsSoon(const fs::path& path) {
  for (int i = 0; i < 1000; ++i) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class ExecProgramTest : public testing::TestWithParam<System> {
 protected:
  ExecProgramTest() : rig_(On(GetParam())) { rig_.Start(); }
  void TearDown() override {
    EXPECT_EQ(rig_.OpenHandles(), handlesAfterStart_)
        << "a handle of a started program was left open";
    EXPECT_EQ(rig_.HeapBlocks(), heapAfterStart_);
    EXPECT_EQ(rig_.m.cpu().SP(), spAfterStart_);
  }
  uint32_t Exec(const std::string& commandLine) {
    return rig_.api.ExecProgram(rig_.Text(commandLine), platform::SW_SHOWNORMAL);
  }
  bool Bridged() const { return rig_.api.Win32Available; }

  Rig rig_;
  // Member initialisers run before the constructor's body, so these three values are taken before
  // Start runs. TearDown therefore holds start-up as well as the test's own calls to giving back
  // blocks, stack and handles. They must stay below `rig_`, which they read.
  const uint32_t heapAfterStart_ = rig_.HeapBlocks();
  const uint16_t spAfterStart_ = rig_.m.cpu().SP();
  const size_t handlesAfterStart_ = rig_.OpenHandles();
};

// The program name of a host process, once it has become that program.
bool BecomesProgram(uint32_t pid, const std::string& program) {
  for (int i = 0; i < 1000; ++i) {
    // Arguments in cmdline end in a zero byte, so reading up to the first one gives argv[0]. Until
    // the child has replaced its image the entry can still show the parent's command line, so the
    // file is opened afresh in each round.
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
    std::string argv0;
    if (std::getline(cmdline, argv0, '\0') && argv0 == program) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_P(ExecProgramTest, StartsTheProgramInTheCurrentDirectory) {
  const uint32_t result = Exec("touch started");
  if (Bridged()) {
    EXPECT_NE(result, 0u) << "no process identifier";
  } else {
    EXPECT_GT(result, 31u) << "WinExec's instance handle";
  }
  EXPECT_TRUE(AppearsSoon(rig_.c.Host("started")));
}

TEST_P(ExecProgramTest, ACommandThatCannotStartGivesZeroOrWinExecsError) {
  for (const char* line : {"no-such-program-of-reda", "C:\\missing\\prog.exe"}) {
    const uint32_t result = Exec(line);
    if (Bridged()) {
      EXPECT_EQ(result, 0u) << line;
    } else {
      // WinExec keeps values up to 31 for errors: 2 is file not found, 3 path not found. Either
      // will do for both lines.
      EXPECT_TRUE(result == 2 || result == 3) << line << " gave " << result;
    }
  }
}

TEST_P(ExecProgramTest, NeverRunsAShell) {
  // Split at blanks alone, the line hands touch five names: ran, $(touch, X), ;touch and Y. A
  // shell would run the inner touch and make X, which the last check rules out.
  Exec("touch ran $(touch X) ;touch Y");
  // touch makes its files in order, so the last one says it is done.
  ASSERT_TRUE(AppearsSoon(rig_.c.Host("Y")));
  EXPECT_TRUE(fs::exists(rig_.c.Host("ran")));
  EXPECT_TRUE(fs::exists(rig_.c.Host("$(touch")));
  EXPECT_TRUE(fs::exists(rig_.c.Host("X)")));
  EXPECT_TRUE(fs::exists(rig_.c.Host(";touch")));
  EXPECT_FALSE(fs::exists(rig_.c.Host("X")));
}

TEST_P(ExecProgramTest, ALineLongerThan511CharactersArrivesWhole) {
  // Three folder names of 200 characters stay within the host's usual limit of 255 per name, while
  // together they pass 600.
  const std::string folder = rig_.c.Folder(std::string(200, 'a') + "/" + std::string(200, 'b') +
                                           "/" + std::string(200, 'c'));
  const std::string line = "touch " + folder + "/made-by-a-long-line";
  ASSERT_GT(line.size(), 600u);
  // A nonzero result would not reveal a cut line; the file at the full path does, since a
  // shortened argument names something else.
  EXPECT_NE(Exec(line), 0u);
  EXPECT_TRUE(AppearsSoon(folder + "/made-by-a-long-line"));
}

// Win31 takes the WinExec branch of the tests, the other four the bridged one.
INSTANTIATE_TEST_SUITE_P(Systems, ExecProgramTest,
                         testing::Values(System::Win31, System::Win95, System::Win98, System::WinMe,
                                         System::Nt4),
                         [](const testing::TestParamInfo<System>& info) {
                           return std::string(machine::ProfileOf(info.param).name);
                         });

TEST(ExecProgramWithTheBridge, GivesTheStartedProcesssIdentifier) {
  Rig rig(On(System::Nt4));
  rig.Start();
  const uint32_t pid = rig.api.ExecProgram(rig.Text("sleep 1"), platform::SW_SHOWNORMAL);
  ASSERT_NE(pid, 0u);
  EXPECT_TRUE(BecomesProgram(pid, "sleep"));
}

TEST(ExecProgramLimit, TakesLinesUpToThePlatformsLimitAndRefusesLonger) {
  Rig rig(On(System::Win98));
  rig.Start();
  const size_t handles = rig.OpenHandles();
  // Five characters of "true " and the limit less 4 add up to the limit plus 1.
  const std::string beyond = "true " + std::string(win32api::kCommandLineLimit - 4, 'a');
  ASSERT_EQ(beyond.size(), win32api::kCommandLineLimit + 1);
  const platform::FarPtr line = rig.Text(beyond);

  EXPECT_EQ(rig.api.ExecProgram(line, platform::SW_SHOWNORMAL), 0u);
  // Checked before the second call, because the trace keeps the calls made since the rig was
  // built.
  EXPECT_FALSE(rig.Called("CreateProcessA")) << "a line beyond the limit reached CreateProcess";

  // A zero at offset kCommandLineLimit cuts the same line to exactly the limit, a length that must
  // still be accepted.
  rig.m.memory().Store<char>(line + win32api::kCommandLineLimit, 0);
  EXPECT_NE(rig.api.ExecProgram(line, platform::SW_SHOWNORMAL), 0u);
  EXPECT_EQ(rig.OpenHandles(), handles);
}

// What CreateProcessA was handed, read on the 32-bit side before the real function runs.
struct CreateProcessCall {
  uint32_t application, processAttributes, threadAttributes, inheritHandles, creationFlags,
      environment, currentDirectory;
  std::string commandLine;
  platform::STARTUPINFO startup;
};
std::optional<CreateProcessCall> seenCall;

uint32_t RecordingCreateProcess(machine::win32::Env& env, machine::win32::Args args) {
  // Arguments 1 and 8 are pointers, so what they point at is copied below for the test to compare
  // after the call; the empty braces hold their places.
  CreateProcessCall call{args[0], args[2], args[3], args[4], args[5], args[6], args[7], {}, {}};
  env.memory.ReadLinearString(args[1], call.commandLine);
  env.memory.LoadLinear(args[8], call.startup);
  seenCall = call;
  // The real function comes from Kernel32()'s own table, which the test leaves alone by changing a
  // copy, so the recorder does not call itself.
  for (const machine::win32::Export& e : machine::win32::Kernel32().exports)
    if (e.name == "CreateProcessA") return e.function(env, args);
  return 0;
}

TEST(ExecProgramArguments, CreateProcessGetsTheLineAndAShowWindowStartupRecord) {
  std::vector<machine::win32::Export> exports(machine::win32::Kernel32().exports.begin(),
                                              machine::win32::Kernel32().exports.end());
  for (machine::win32::Export& e : exports)
    if (e.name == "CreateProcessA") e.function = RecordingCreateProcess;
  Rig rig(On(System::Win95));
  // Registered before Start, so that the binding of CreateProcessA made there finds the recorder.
  rig.m.modules32().Register({"kernel32", exports});
  rig.Start();
  const size_t handles = rig.OpenHandles();
  seenCall.reset();

  const std::string line = "true \"quoted argument\" " + std::string(600, 'z');
  // 0x10003 has a bit above the low word: a store wider than wShowWindow would spill into the next
  // field and fail the byte comparison below.
  EXPECT_NE(rig.api.ExecProgram(rig.Text(line), 0x10003), 0u);
  ASSERT_TRUE(seenCall.has_value());
  EXPECT_EQ(seenCall->commandLine, line);
  EXPECT_EQ(seenCall->application, 0u);
  EXPECT_EQ(seenCall->processAttributes, 0u);
  EXPECT_EQ(seenCall->threadAttributes, 0u);
  EXPECT_EQ(seenCall->inheritHandles, 0u);
  EXPECT_EQ(seenCall->creationFlags, platform::NORMAL_PRIORITY_CLASS);
  EXPECT_EQ(seenCall->environment, 0u);
  EXPECT_EQ(seenCall->currentDirectory, 0u);

  platform::STARTUPINFO expected{};
  expected.cb = sizeof(platform::STARTUPINFO);
  expected.dwFlags = platform::STARTF_USESHOWWINDOW;
  expected.wShowWindow = 3;  // the low 16 bits of the show command
  EXPECT_EQ(std::memcmp(&seenCall->startup, &expected, sizeof expected), 0)
      << "cb " << seenCall->startup.cb << ", flags " << seenCall->startup.dwFlags << ", show "
      << seenCall->startup.wShowWindow;
  EXPECT_EQ(rig.OpenHandles(), handles);
}

}  // namespace
}  // namespace win32api_test
