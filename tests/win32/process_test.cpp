// Programs started on the host: found by DOS path or on PATH, never through a shell, in the
// machine's current directory and their own session, reading /dev/null and writing to standard
// error when no console host is given, and always reaped.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "machine/machine.h"
#include "tests/support/drives.h"
#include "tests/support/recording_consoles.h"
#include "tests/support/temp_folder.h"
#include "tests/win32/win32_fixture.h"

namespace machine::win32 {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t WAIT_TIMEOUT = 258;
constexpr uint32_t STILL_ACTIVE = 259;

// The fields of /proc/<pid>/stat after the command name; empty once the process is gone.
std::vector<std::string> StatFields(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  // The file is one line. A process reaped between the open and the read fails the read (ESRCH);
  // getline takes that as the stream's failure where a buffer iterator would throw.
  std::string text;
  std::getline(in, text);
  std::vector<std::string> fields;
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return fields;
  std::istringstream rest(text.substr(close + 1));
  for (std::string f; rest >> f;) fields.push_back(f);
  return fields;  // [0] state, [1] ppid, [2] pgrp, [3] session
}

class Processes : public test::Win32Test {
 protected:
  Processes() {
    temp.Folder("Work");
    EXPECT_EQ(Call("kernel32", "SetCurrentDirectoryA", {Text("T:\\Work")}), 1u);
  }
  // CreateProcessA as the program calls it; the PROCESS_INFORMATION when it started.
  std::optional<platform::PROCESS_INFORMATION> Start(std::string_view commandLine,
                                                     uint32_t environment = 0,
                                                     uint32_t directory = 0) {
    platform::STARTUPINFO si{};
    si.cb = sizeof si;
    si.dwFlags = platform::STARTF_USESHOWWINDOW;
    si.wShowWindow = platform::SW_SHOWNORMAL;
    const uint32_t pi = Buffer(sizeof(platform::PROCESS_INFORMATION), 0);
    if (Call("kernel32", "CreateProcessA",
             {0, Text(commandLine), 0, 0, 0, platform::NORMAL_PRIORITY_CLASS, environment,
              directory, Record(si), pi}) == 0) {
      return std::nullopt;
    }
    return Load<platform::PROCESS_INFORMATION>(pi);
  }
  uint32_t ExitCode(uint32_t process) {
    const uint32_t code = Buffer(4);
    EXPECT_EQ(Call("kernel32", "GetExitCodeProcess", {process, code}), 1u);
    return Load<uint32_t>(code);
  }
  // Runs the line to its end; its exit code.
  uint32_t Run(std::string_view commandLine) {
    const auto pi = Start(commandLine);
    if (!pi) {
      ADD_FAILURE() << commandLine << ": error " << env.lastError;
      return 0xFFFFFFFF;
    }
    EXPECT_EQ(Call("kernel32", "WaitForSingleObject", {pi->hProcess, INFINITE}), 0u);
    const uint32_t code = ExitCode(pi->hProcess);
    Call("kernel32", "CloseHandle", {pi->hThread});
    Call("kernel32", "CloseHandle", {pi->hProcess});
    return code;
  }
  std::string HostText(const std::string& rel) {
    std::ifstream in(temp.Host(rel), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::set<std::string> WorkEntries() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(temp.Host("Work"))) {
      names.insert(e.path().filename().string());
    }
    return names;
  }
};

TEST_F(Processes, AProgramFromPathRunsInTheMachinesDirectory) {
  const auto pi = Start("touch made.txt");
  ASSERT_TRUE(pi) << env.lastError;
  EXPECT_NE(pi->hProcess, 0u);
  EXPECT_NE(pi->hThread, pi->hProcess);
  EXPECT_GT(pi->dwProcessId, 0u);
  EXPECT_EQ(Call("kernel32", "WaitForSingleObject", {pi->hThread, INFINITE}), 0u);
  EXPECT_EQ(ExitCode(pi->hProcess), 0u);
  EXPECT_EQ(WorkEntries(), std::set<std::string>{"made.txt"});
  EXPECT_EQ(Call("kernel32", "CloseHandle", {pi->hThread}), 1u);
  EXPECT_EQ(Call("kernel32", "CloseHandle", {pi->hProcess}), 1u);
  EXPECT_EQ(Run("false"), 1u);
}

TEST_F(Processes, NoShellEverAndArgumentsSplitTheWindowsWay) {
  EXPECT_EQ(Run("true $(touch X)"), 0u);
  EXPECT_EQ(Run("touch \"a b\" c;touch `d` $HOME"), 0u);
  EXPECT_EQ(WorkEntries(), (std::set<std::string>{"a b", "c;touch", "`d`", "$HOME"}));
}

TEST_F(Processes, ARunningChildHasItsOwnSessionDirectoryAndInput) {
  const auto pi = Start("sleep 30");
  ASSERT_TRUE(pi);
  const pid_t pid = static_cast<pid_t>(pi->dwProcessId);
  EXPECT_EQ(Call("kernel32", "WaitForSingleObject", {pi->hProcess, 20}), WAIT_TIMEOUT);
  EXPECT_EQ(ExitCode(pi->hProcess), STILL_ACTIVE);
  const std::vector<std::string> stat = StatFields(pid);
  ASSERT_GE(stat.size(), 4u);
  EXPECT_EQ(stat[3], std::to_string(pid)) << "the leader of its own session";
  const std::string proc = "/proc/" + std::to_string(pid);
  EXPECT_EQ(fs::read_symlink(proc + "/fd/0"), "/dev/null");
  const fs::path ourError = fs::read_symlink("/proc/self/fd/2");
  EXPECT_EQ(fs::read_symlink(proc + "/fd/1"), ourError) << "output goes to standard error";
  EXPECT_EQ(fs::read_symlink(proc + "/fd/2"), ourError);
  EXPECT_EQ(fs::read_symlink(proc + "/cwd"), fs::canonical(temp.Host("Work")));

  kill(pid, SIGTERM);
  EXPECT_EQ(Call("kernel32", "WaitForSingleObject", {pi->hProcess, INFINITE}), 0u);
  EXPECT_EQ(ExitCode(pi->hProcess), 128u + SIGTERM);
  Call("kernel32", "CloseHandle", {pi->hThread});
  Call("kernel32", "CloseHandle", {pi->hProcess});
}

TEST_F(Processes, NoZombieAfterCloseHandle) {
  // Closed while it still runs: the one waiter reaps it once it ends, and says so.
  const auto running = Start("sleep 0.2");
  ASSERT_TRUE(running);
  Call("kernel32", "CloseHandle", {running->hThread});
  Call("kernel32", "CloseHandle", {running->hProcess});
  Children& children = env.launcher.children();
  pollfd ready{children.ReadyFd(), POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 5000), 1) << "the waiter's descriptor wakes a loop";
  children.ReapEnded();
  EXPECT_EQ(children.Running(), 0u);
  EXPECT_TRUE(StatFields(running->dwProcessId).empty());

  // Ended with its handles open: reaped by the waiter all the same, its code kept for them.
  const auto ended = Start("false");
  ASSERT_TRUE(ended);
  ASSERT_TRUE(test::Eventually([&] { return StatFields(ended->dwProcessId).at(0) == "Z"; }));
  children.ReapEnded();
  EXPECT_TRUE(StatFields(ended->dwProcessId).empty());
  EXPECT_EQ(ExitCode(ended->hProcess), 1u);
  Call("kernel32", "CloseHandle", {ended->hProcess});
  Call("kernel32", "CloseHandle", {ended->hThread});
}

TEST_F(Processes, AProgramByDosPathWithBlanksUnquoted) {
  temp.Folder("My Tools");
  fs::copy_file("/usr/bin/touch", temp.Host("My Tools/run"));
  EXPECT_EQ(Run("t:\\my tools\\RUN by-path.txt"), 0u);
  EXPECT_EQ(Run("\"T:\\My Tools\\run.exe\" quoted.txt"), 0u) << "\".exe\" is dropped when absent";
  EXPECT_EQ(WorkEntries(), (std::set<std::string>{"by-path.txt", "quoted.txt"}));
}

TEST_F(Processes, TheChildGetsTheMachinesEnvironmentOrTheOneGiven) {
  ASSERT_EQ(Call("kernel32", "SetEnvironmentVariableA", {Text("REDA_CHILD"), Text("yes")}), 1u);
  EXPECT_EQ(Run("cp /proc/self/environ machine.env"), 0u);
  EXPECT_NE(HostText("Work/machine.env").find(std::string("REDA_CHILD=yes\0", 15)),
            std::string::npos);

  const std::string block("A=1\0B=two words\0\0", 17);
  const uint32_t at = Buffer(static_cast<uint32_t>(block.size()));
  space.View().WriteLinear(at, block.data(), static_cast<uint32_t>(block.size()));
  const auto pi = Start("cp /proc/self/environ given.env", at, Text("T:\\"));
  ASSERT_TRUE(pi);
  Call("kernel32", "WaitForSingleObject", {pi->hProcess, INFINITE});
  EXPECT_EQ(HostText("given.env"), block.substr(0, 16)) << "in the directory given";
  Call("kernel32", "CloseHandle", {pi->hThread});
  Call("kernel32", "CloseHandle", {pi->hProcess});
}

TEST_F(Processes, FailuresStartNothing) {
  temp.File("Work/plain.txt", "not a program");
  struct Case {
    std::string_view line;
    uint32_t error;
  } cases[] = {
      {"reda-no-such-program-anywhere", ERROR_FILE_NOT_FOUND},
      {"T:\\Nowhere\\prog", ERROR_PATH_NOT_FOUND},
      {"T:\\Work\\plain.txt", ERROR_ACCESS_DENIED},
      {"T:\\Work", ERROR_ACCESS_DENIED},
      {"   ", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    env.lastError = 0;
    EXPECT_FALSE(Start(c.line)) << c.line;
    EXPECT_EQ(env.lastError, c.error) << c.line;
  }
  EXPECT_FALSE(Start("touch x", 0, Text("T:\\Nowhere")));
  EXPECT_EQ(env.lastError, ERROR_DIRECTORY);

  platform::STARTUPINFO si{};
  si.cb = sizeof si;
  const uint32_t line = Text("touch started.txt");
  EXPECT_EQ(Call("kernel32", "CreateProcessA", {0, line, 0, 0, 0, 32, 0, 0, Record(si), AtEnd(8)}),
            0u);
  EXPECT_EQ(env.lastError, ERROR_NOACCESS);
  EXPECT_EQ(Call("kernel32", "CreateProcessA", {0, line, 0, 0, 0, 32, 0, 0, kBad, Buffer(16)}), 0u);
  EXPECT_EQ(env.lastError, ERROR_NOACCESS);
  EXPECT_EQ(
      Call("kernel32", "CreateProcessA", {0, line, kBad, 0, 0, 32, 0, 0, Record(si), Buffer(16)}),
      0u);
  EXPECT_EQ(env.lastError, ERROR_NOACCESS) << "security attributes that do not fit";
  EXPECT_EQ(Call("kernel32", "CreateProcessA", {0, 0, 0, 0, 0, 32, 0, 0, Record(si), Buffer(16)}),
            0u);
  EXPECT_EQ(env.lastError, ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WorkEntries(), std::set<std::string>{"plain.txt"});
  EXPECT_EQ(env.handles.Count(), 1u) << "only the stock pen";
}

TEST_F(Processes, WinExecOnTheHost) {
  EXPECT_GT(env.launcher.WinExecOnHost("touch winexec.txt", 1), 31);
  EXPECT_TRUE(test::Eventually([&] { return fs::exists(temp.Host("Work/winexec.txt")); }));
  EXPECT_EQ(env.launcher.WinExecOnHost("reda-no-such-program-anywhere", 1), 2);
  EXPECT_EQ(env.launcher.WinExecOnHost("T:\\Nowhere\\prog", 1), 3);
}

TEST_F(Processes, AConsoleHostMayRecordTheStartInsteadOfRunningIt) {
  test_support::RecordingConsoles consoles;
  env.launcher.SetConsoleHost(&consoles);
  const auto pi = Start("touch \"a b\" c");
  ASSERT_TRUE(pi) << env.lastError;
  EXPECT_EQ(pi->dwProcessId, static_cast<uint32_t>(consoles.kPid));
  EXPECT_EQ(Call("kernel32", "WaitForSingleObject", {pi->hProcess, INFINITE}), 0u);
  EXPECT_EQ(ExitCode(pi->hProcess), consoles.kExitCode);
  ASSERT_EQ(consoles.starts.size(), 1u);
  EXPECT_TRUE(fs::path(consoles.starts[0].program).is_absolute()) << consoles.starts[0].program;
  EXPECT_EQ(consoles.starts[0].arguments, (std::vector<std::string>{"touch", "a b", "c"}));
  EXPECT_EQ(consoles.starts[0].commandLine, "touch \"a b\" c") << "as typed, for the caption";
  EXPECT_EQ(consoles.starts[0].directory, temp.Host("Work"));
  EXPECT_TRUE(WorkEntries().empty()) << "nothing ran";
  Call("kernel32", "CloseHandle", {pi->hThread});
  Call("kernel32", "CloseHandle", {pi->hProcess});
  env.launcher.SetConsoleHost(nullptr);
}

// A bare name is looked for in the host's PATH folders on the host, though no drive holds them;
// a path name still goes through the drives only.
TEST(HostPath, BareNamesAreFoundThereWhateverTheDrives) {
  test_support::TempFolder drive("process");
  drive.Folder("tools");
  fs::copy_file("/usr/bin/touch", drive.Host("tools/run"));
  MachineConfig config;
  config.drives = test_support::DrivesOn({{'C', drive.root(), {}}}, drive.root());
  config.environment = std::vector<environment::Variable>{{"PATH", "/no/such/folder:/usr/bin/"}};
  Machine m(config);
  struct Case {
    std::string_view line;
    uint16_t result;
    std::string_view made;  // the file the program leaves in the current directory
  } cases[] = {
      {"touch bare", 33, "bare"},
      {"TOUCH.EXE in-other-case", 33, "in-other-case"},
      {"C:\\tools\\run by-dos-path", 33, "by-dos-path"},
      {"/usr/bin/touch through-the-drives", 3, ""},  // C:\usr\bin is no folder
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m.win32().launcher.WinExecOnHost(std::string(c.line), 1), c.result) << c.line;
  }
  for (const Case& made : cases) {
    if (made.made.empty()) continue;
    EXPECT_TRUE(test::Eventually([&] { return fs::exists(drive.Host(made.made)); })) << made.line;
  }
}

}  // namespace
}  // namespace machine::win32
