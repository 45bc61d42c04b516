/*
 * Checks what Start leaves behind: the system flags, an identifier for each binding row, typed
 * entries aimed at Call32, and GetVersionEx32 with and without the bridge. A table of systems,
 * some with an export taken away, gives the expected flags, while the expected identifiers are
 * worked out from the binding table itself. One failed row is enough to turn Win32Available off,
 * yet the rows that did bind keep their numbers.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/win32_records.h"
#include "tests/win32api/api_rig.h"
#include "win32api/api_bindings.h"

namespace win32api_test {
namespace {

using machine::System;

// Compared and printed as one value, so that a failing case shows all four flags together.
struct Flags {
  bool win32Available, isWinNT, isWin95, isWin98;
  friend bool operator==(const Flags&, const Flags&) = default;
};

std::ostream& operator<<(std::ostream& out, const Flags& f) {
  return out << "{Win32Available " << f.win32Available << ", IsWinNT " << f.isWinNT << ", IsWin95 "
             << f.isWin95 << ", IsWin98 " << f.isWin98 << "}";
}

struct StartUpCase {
  const char* label;
  System system;
  std::set<std::string> missing;
  Flags flags;
  friend void PrintTo(const StartUpCase& c, std::ostream* out) { *out << c.label; }
};

class StartUpTest : public testing::TestWithParam<StartUpCase> {};

// The rows that fail: every row without the bridge, else those whose export is missing.
std::set<size_t> FailingRows(const StartUpCase& c) {
  std::set<size_t> rows;
  for (size_t i = 0; i < win32api::ApiBindings.size(); ++i) {
    const auto& row = win32api::ApiBindings[i];
    // The cases write module names in small letters, so the table's "Kernel32" is brought to that
    // form.
    const std::string module(row.Module == "Kernel32" ? "kernel32" : row.Module);
    // An export may carry an A that its row lacks: "kernel32!GetShortPathNameA" also hits a row
    // named GetShortPathName.
    const bool missing = c.missing.count(module + "!" + std::string(row.Name)) != 0 ||
                         c.missing.count(module + "!" + std::string(row.Name) + "A") != 0;
    if (c.system == System::Win31 || missing) rows.insert(i);
  }
  return rows;
}

TEST_P(StartUpTest, SetsTheFlagsAndProcIdsOfTheSystem) {
  const StartUpCase& c = GetParam();
  Rig rig(On(c.system, c.missing));
  // Taken before Start, so that start-up's own blocks and pushes are counted.
  const uint32_t heapBefore = rig.HeapBlocks();
  const uint16_t spBefore = rig.m.cpu().SP();
  rig.Start();

  const win32api::Api& api = rig.api;
  EXPECT_EQ((Flags{api.Win32Available, api.IsWinNT, api.IsWin95, api.IsWin98}), c.flags);
  EXPECT_EQ(api.GetWin32Available(), c.flags.win32Available);

  // Bound rows count 0, 1, 2, ... in table order; a failed one keeps -(L + 1).
  const std::set<size_t> failing = FailingRows(c);
  int32_t next = 0;
  for (size_t i = 0; i < win32api::ApiBindings.size(); ++i) {
    const auto& row = win32api::ApiBindings[i];
    // With three rows and the middle one failed on a two-character template, the identifiers run
    // 0, -3, 1: a failure uses up no number. The size is cast first because negating the unsigned
    // value would wrap.
    const int32_t expected =
        failing.count(i) ? -static_cast<int32_t>(row.Template.size()) - 1 : next++;
    EXPECT_EQ(api.ProcIds[i], expected) << row.Name;
  }

  // GetVersionEx is asked only with every binding made on a system that is not NT.
  EXPECT_EQ(rig.Called("GetVersionExA"), c.flags.win32Available && !c.flags.isWinNT);
  EXPECT_EQ(rig.HeapBlocks(), heapBefore) << "the version record was not given back";
  EXPECT_EQ(rig.m.cpu().SP(), spBefore);
  EXPECT_TRUE(rig.dialogs.asked.empty()) << "start-up asked the user";
}

// IsWinNT holds even with the bridge off, as Nt4OneRowFails shows, while IsWin95 and IsWin98
// depend on the version record and stay false without it. Minor version 10 sets IsWin98; 0 and 90
// both set IsWin95.
INSTANTIATE_TEST_SUITE_P(
    Systems, StartUpTest,
    testing::Values(
        StartUpCase{"Win31NoBridge", System::Win31, {}, {false, false, false, false}},
        StartUpCase{
            "Nt4OneRowFails", System::Nt4, {"gdi32!PolyBezier"}, {false, true, false, false}},
        StartUpCase{"Nt4", System::Nt4, {}, {true, true, false, false}},
        StartUpCase{"Win98Version4_10", System::Win98, {}, {true, false, false, true}},
        StartUpCase{"Win95Version4_0", System::Win95, {}, {true, false, true, false}},
        StartUpCase{"WinMeVersion4_90", System::WinMe, {}, {true, false, true, false}},
        StartUpCase{
            "Win95OneRowFails", System::Win95, {"gdi32!PolyBezier"}, {false, false, false, false}},
        StartUpCase{"Win98OnlyGetVersionExFails",
                    System::Win98,
                    {"kernel32!GetVersionExA"},
                    {false, false, false, false}},
        StartUpCase{"Win98ShortPathRowFails",
                    System::Win98,
                    {"kernel32!GetShortPathNameA"},
                    {false, false, false, false}}),
    [](const testing::TestParamInfo<StartUpCase>& info) { return info.param.label; });

TEST(StartUp, PointsEveryTypedEntryAtCall32) {
  Rig rig(On(System::Win31));
  rig.Start();
  // A nil address could let entries that were never set pass the comparison, so it is ruled out
  // first.
  const platform::FarProc call32 = rig.bridge.Call32Address();
  ASSERT_FALSE(call32.IsNil());
#define EXPECT_AT_CALL32(function, ...) \
  EXPECT_EQ(rig.api.Entries.function.target, call32) << #function;
  // The binding list expands the check once per function, and the macro drops the list's other
  // columns. With no row bound on Win31, the entries must still lead to Call32.
  WIN32API_BINDINGS(EXPECT_AT_CALL32)
#undef EXPECT_AT_CALL32
}

TEST(StartUp, GetVersionEx32WithoutTheBridgeLeavesTheRecordAndCallsNothing) {
  // GetVersionEx itself is bound here; only the failed PolyBezier row keeps the bridge off.
  for (const RigOptions& options : {On(System::Win31), On(System::Win98, {"gdi32!PolyBezier"})}) {
    Rig rig(options);
    rig.Start();
    ASSERT_FALSE(rig.api.Win32Available);
    // The nonzero fill makes a write show, and the snapshot is taken after the size field is
    // stored.
    const platform::FarPtr info = rig.Buffer(sizeof(platform::OSVERSIONINFO), '\x5A');
    rig.m.memory().Store<uint32_t>(info, sizeof(platform::OSVERSIONINFO));
    const auto before = rig.m.memory().Load<platform::OSVERSIONINFO>(info);

    EXPECT_EQ(rig.api.GetVersionEx32(info), 0);
    const auto after = rig.m.memory().Load<platform::OSVERSIONINFO>(info);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_FALSE(rig.Called("GetVersionExA"));
    EXPECT_TRUE(rig.dialogs.asked.empty());
  }
}

TEST(StartUp, GetVersionEx32WithTheBridgeFillsTheRecord) {
  Rig rig(On(System::WinMe));
  rig.Start();
  const platform::FarPtr info = rig.Buffer(sizeof(platform::OSVERSIONINFO));
  // GetVersionEx expects the caller to put the record's size in its first field.
  rig.m.memory().Store<uint32_t>(info, sizeof(platform::OSVERSIONINFO));
  EXPECT_NE(rig.api.GetVersionEx32(info), 0);
  const auto version = rig.m.memory().Load<platform::OSVERSIONINFO>(info);
  EXPECT_EQ(version.dwMajorVersion, 4u);
  EXPECT_EQ(version.dwMinorVersion, 90u);
}

}  // namespace
}  // namespace win32api_test
