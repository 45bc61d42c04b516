/*
 * Calls the API layer's thin wrappers first over a working bridge, then with bindings failed. The
 * first half checks results and filled records against known files, drives and a fixed moment. The
 * second half separates two ways to fail: the wrappers in kAskingWrappers let Call32 ask whether
 * to continue, giving zero on yes, and a no ends the program, whereas the environment and
 * attribute wrappers give -1 without a question. The recorded dialogs and the trace tell which way
 * was taken.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <functional>
#include <set>
#include <string>

#include "platform/win32_records.h"
#include "tests/win32api/api_rig.h"

namespace win32api_test {
namespace {

using machine::System;
using platform::FarPtr;

// 2000-01-01 12:34:56 UTC in 100-nanosecond steps since 1601.
constexpr uint64_t kNoonish2000 = 125911584000000000ull + 45296ull * 10000000ull;

class BridgedWrappersTest : public testing::TestWithParam<System> {
 protected:
  BridgedWrappersTest() : rig_(RigWithVariables()) {
    rig_.c.File("a.txt", "abc");
    rig_.c.File("b.txt", "de");
    rig_.c.Folder("sub");
    rig_.Start();
  }
  // Static because it runs in the initialiser of `rig_`, before the fixture has members to use.
  static RigOptions RigWithVariables() {
    RigOptions options = On(GetParam());
    options.variables = {{"REDA_VALUE", "hello"}};
    return options;
  }
  // A question asked would mean that a wrapper met a failed binding.
  void TearDown() override { EXPECT_TRUE(rig_.dialogs.asked.empty()); }

  Rig rig_;
  win32api::Api& api_ = rig_.api;
  platform::Memory& memory_ = rig_.m.memory();
};

TEST_P(BridgedWrappersTest, EnvironmentDrivesMemoryAndAttributesReachTheirFunctions) {
  const FarPtr buffer = rig_.Buffer(platform::MAX_PATH);
  // The result counts characters without the closing zero, 5 for "hello"; an unset name gives 0.
  EXPECT_EQ(api_.GetEnvironmentVariable32(rig_.Text("REDA_VALUE"), buffer, platform::MAX_PATH), 5);
  EXPECT_EQ(rig_.Read(buffer), "hello");
  EXPECT_EQ(api_.GetEnvironmentVariable32(rig_.Text("REDA_UNSET"), buffer, platform::MAX_PATH), 0);

  EXPECT_EQ(api_.GetDriveType32(rig_.Text("C:\\")), platform::DRIVE_FIXED);
  EXPECT_EQ(api_.GetDriveType32(rig_.Text("D:\\")), platform::DRIVE_CDROM);
  EXPECT_EQ(api_.GetDriveType32(rig_.Text("Q:\\")), platform::DRIVE_NO_ROOT_DIR);

  const FarPtr status = rig_.Buffer(sizeof(platform::MEMORYSTATUS));
  memory_.Store<uint32_t>(status, sizeof(platform::MEMORYSTATUS));
  api_.GlobalMemoryStatus32(status);
  const auto memoryStatus = memory_.Load<platform::MEMORYSTATUS>(status);
  EXPECT_GT(memoryStatus.dwTotalPhys, 0u);
  EXPECT_LE(memoryStatus.dwAvailPhys, memoryStatus.dwTotalPhys);
  EXPECT_LE(memoryStatus.dwMemoryLoad, 100u);

  EXPECT_EQ(api_.GetCurrentDirectory32(platform::MAX_PATH, buffer), 3);
  EXPECT_EQ(rig_.Read(buffer), "C:\\");

  EXPECT_EQ(api_.GetFileAttributes32(rig_.Text("C:\\a.txt")), platform::FILE_ATTRIBUTE_ARCHIVE);
  // The relative name is found because the root of C: is the current directory.
  EXPECT_EQ(api_.GetFileAttributes32(rig_.Text("sub")), platform::FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(api_.GetFileAttributes32(rig_.Text("nothing")), platform::INVALID_FILE_ATTRIBUTES);
}

TEST_P(BridgedWrappersTest, SearchesListEveryMatchAndCloseTheirHandle) {
  const size_t handlesBefore = rig_.OpenHandles();
  const FarPtr findData = rig_.Buffer(sizeof(platform::WIN32_FIND_DATA));
  const uint32_t search = api_.FindFirstFile32(rig_.Text("C:\\*.txt"), findData);
  ASSERT_NE(search, platform::INVALID_HANDLE_VALUE);
  std::set<std::string> names;
  // FindFirstFile32 has already delivered the first match, so its name is taken before asking for
  // the next. A set makes the order in which the folder is listed irrelevant.
  do {
    names.insert(rig_.Read(findData + offsetof(platform::WIN32_FIND_DATA, cFileName)));
  } while (api_.FindNextFile32(search, findData) != 0);
  EXPECT_EQ(names, (std::set<std::string>{"a.txt", "b.txt"}));
  EXPECT_NE(api_.FindClose32(search), 0);
  EXPECT_EQ(rig_.OpenHandles(), handlesBefore);
  EXPECT_EQ(api_.FindClose32(search), 0) << "a closed search closed again";
  EXPECT_EQ(api_.FindFirstFile32(rig_.Text("C:\\*.none"), findData),
            platform::INVALID_HANDLE_VALUE);
  EXPECT_EQ(api_.CloseHandle32(0x1234), 0);
}

TEST_P(BridgedWrappersTest, FileTimesConvertToCalendarAndLocalTime) {
  const FarPtr utc = rig_.Buffer(sizeof(platform::FILETIME));
  const FarPtr local = rig_.Buffer(sizeof(platform::FILETIME));
  const FarPtr calendar = rig_.Buffer(sizeof(platform::SYSTEMTIME));
  // FILETIME takes the count in two halves, the low 32 bits first. The 45296 seconds in the
  // constant are 43200 + 2040 + 56, or 12:34:56.
  memory_.Store(utc, platform::FILETIME{static_cast<uint32_t>(kNoonish2000),
                                        static_cast<uint32_t>(kNoonish2000 >> 32)});

  EXPECT_NE(api_.FileTimeToSystemTime32(utc, calendar), 0);
  const auto t = memory_.Load<platform::SYSTEMTIME>(calendar);
  EXPECT_EQ((std::array<int, 6>{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond}),
            (std::array<int, 6>{2000, 1, 1, 12, 34, 56}));

  EXPECT_NE(api_.FileTimeToLocalFileTime32(utc, local), 0);
  const auto localTime = memory_.Load<platform::FILETIME>(local);
  const uint64_t localTicks = uint64_t{localTime.dwHighDateTime} << 32 | localTime.dwLowDateTime;
  // 946684800, midnight of 2000-01-01 in Unix time, plus the same 45296 seconds.
  const time_t instant = 946730096;  // the same moment as a host time
  struct tm hostLocal;
  localtime_r(&instant, &hostLocal);
  // The unsigned subtraction wraps for zones west of UTC, and the cast turns that into a negative
  // count: five hours west gives -18000 s, or -180000000000 steps.
  EXPECT_EQ(static_cast<int64_t>(localTicks - kNoonish2000), hostLocal.tm_gmtoff * 10000000ll);
}

// Win31 is left out: its bindings all fail, so these calls would not get through.
INSTANTIATE_TEST_SUITE_P(Systems, BridgedWrappersTest,
                         testing::Values(System::Win95, System::Win98, System::WinMe, System::Nt4),
                         [](const testing::TestParamInfo<System>& info) {
                           return std::string(machine::ProfileOf(info.param).name);
                         });

// The wrappers that leave a failed binding to Call32's question.
struct AskingWrapper {
  const char* name;
  // The wrappers differ in return type; casting to uint32_t lets one table hold them.
  std::function<uint32_t(Rig&)> call;
};

// Handle 1 and freshly filled buffers are enough as arguments, since on Win31 no 32-bit function
// gets to see them. The lambdas reserve their memory in the rig they are given, so the table can
// be built before one exists.
const AskingWrapper kAskingWrappers[] = {
    {"GetDriveType32", [](Rig& r) { return r.api.GetDriveType32(r.Text("C:\\")); }},
    {"GlobalMemoryStatus32",
     [](Rig& r) { return r.api.GlobalMemoryStatus32(r.Buffer(sizeof(platform::MEMORYSTATUS))); }},
    {"FindFirstFile32",
     [](Rig& r) {
       return r.api.FindFirstFile32(r.Text("*"), r.Buffer(sizeof(platform::WIN32_FIND_DATA)));
     }},
    {"FindNextFile32",
     [](Rig& r) {
       return static_cast<uint32_t>(
           r.api.FindNextFile32(1, r.Buffer(sizeof(platform::WIN32_FIND_DATA))));
     }},
    {"FindClose32", [](Rig& r) { return static_cast<uint32_t>(r.api.FindClose32(1)); }},
    {"FileTimeToSystemTime32",
     [](Rig& r) {
       return static_cast<uint32_t>(
           r.api.FileTimeToSystemTime32(r.Buffer(8), r.Buffer(sizeof(platform::SYSTEMTIME))));
     }},
    {"FileTimeToLocalFileTime32",
     [](Rig& r) {
       return static_cast<uint32_t>(r.api.FileTimeToLocalFileTime32(r.Buffer(8), r.Buffer(8)));
     }},
    {"GetCurrentDirectory32",
     [](Rig& r) {
       return static_cast<uint32_t>(
           r.api.GetCurrentDirectory32(platform::MAX_PATH, r.Buffer(platform::MAX_PATH)));
     }},
    {"CreateProcess32",
     [](Rig& r) {
       const FarPtr none;
       return static_cast<uint32_t>(r.api.CreateProcess32(
           none, r.Text("true"), none, none, 0, platform::NORMAL_PRIORITY_CLASS, none, none,
           r.Buffer(sizeof(platform::STARTUPINFO)),
           r.Buffer(sizeof(platform::PROCESS_INFORMATION))));
     }},
    {"CloseHandle32", [](Rig& r) { return static_cast<uint32_t>(r.api.CloseHandle32(1)); }},
};

TEST(FailedBindings, ThinWrappersAskCall32sQuestionAndGiveZeroOnYes) {
  Rig rig(On(System::Win31));
  rig.Start();
  for (const AskingWrapper& wrapper : kAskingWrappers) {
    SCOPED_TRACE(wrapper.name);
    // Cleared per wrapper, so that the single question counted below belongs to this call.
    rig.dialogs.asked.clear();
    const uint16_t sp = rig.m.cpu().SP();
    EXPECT_EQ(wrapper.call(rig), 0u);
    EXPECT_EQ(rig.m.cpu().SP(), sp) << "the failed call left the stack unbalanced";
    // Stops the test when nothing was asked, because the next lines index the first question.
    ASSERT_EQ(rig.dialogs.asked.size(), 1u);
    EXPECT_EQ(rig.dialogs.asked[0].text, "Error calling 32 bit function, continue?");
    EXPECT_EQ(rig.dialogs.asked[0].caption, "Call32");
    EXPECT_EQ(rig.dialogs.asked[0].style, platform::MB_YESNO | platform::MB_ICONQUESTION);
  }
}

TEST(FailedBindings, MemoryStatusRecordIsLeftAsItWas) {
  Rig rig(On(System::Win31));
  rig.Start();
  // A nonzero pattern tells an untouched record from a zeroed one.
  const FarPtr status = rig.Buffer(sizeof(platform::MEMORYSTATUS), '\x11');
  rig.api.GlobalMemoryStatus32(status);
  for (uint32_t i = 0; i < sizeof(platform::MEMORYSTATUS); ++i)
    ASSERT_EQ(rig.m.memory().Load<uint8_t>(status + i), 0x11) << "byte " << i;
}

TEST(FailedBindings, EnvironmentAndAttributeWrappersGiveMinusOneWithoutAsking) {
  Rig rig(On(System::Win98, {"kernel32!GetEnvironmentVariableA", "kernel32!GetFileAttributesA"}));
  rig.Start();
  const FarPtr buffer = rig.Buffer(platform::MAX_PATH);
  EXPECT_EQ(rig.api.GetEnvironmentVariable32(rig.Text("PATH"), buffer, platform::MAX_PATH), -1);
  // INVALID_FILE_ATTRIBUTES is all ones, the same -1 in 32 bits.
  EXPECT_EQ(rig.api.GetFileAttributes32(rig.Text("C:\\")), platform::INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(rig.dialogs.asked.empty());
  // The empty trace covers start-up as well: with a row failed, GetVersionEx is not asked for the
  // version.
  EXPECT_EQ(rig.Trace(), "") << "a failed binding was called";
}

TEST(FailedBindings, OnlyTheFailedRowAsks) {
  Rig rig(On(System::Win98, {"kernel32!GetDriveTypeA"}));
  rig.Start();
  EXPECT_EQ(rig.api.GetDriveType32(rig.Text("C:\\")), 0);
  EXPECT_EQ(rig.dialogs.asked.size(), 1u);
  // Win32Available is off after the failed row, yet this wrapper's own binding was made and still
  // works: failure is judged per row.
  const FarPtr buffer = rig.Buffer(platform::MAX_PATH);
  EXPECT_EQ(rig.api.GetCurrentDirectory32(platform::MAX_PATH, buffer), 3);
  EXPECT_EQ(rig.dialogs.asked.size(), 1u);
}

TEST(FailedBindings, NoEndsTheProgramWithOneAndGivesTheModulesBack) {
  Rig rig(On(System::Win98, {"kernel32!GetDriveTypeA"}));
  rig.dialogs.answer = platform::IDNO;
  rig.Start();
  // Start must have taken a reference, or the zero at the end would prove nothing.
  ASSERT_GT(rig.m.modules32().References("kernel32"), 0u);
  bool returned = false;
  // RunTask turns the program's end into an exit code. The statement after the wrapper shows
  // whether control came back: on No it must not, and ending the task gives up the references to
  // kernel32.
  const int exitCode = rig.m.RunTask([&] {
    rig.api.GetDriveType32(rig.Text("C:\\"));
    returned = true;
  });
  EXPECT_EQ(exitCode, 1);
  EXPECT_FALSE(returned);
  EXPECT_EQ(rig.m.modules32().References("kernel32"), 0u);
}

}  // namespace
}  // namespace win32api_test
