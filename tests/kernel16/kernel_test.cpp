/*
 * Calls the 16-bit kernel of a simulated machine directly and checks its modules, its exported
 * thunk services, string length, program start and global heap. Each test builds its own Machine,
 * so handles, counts and faults do not carry over. The system and the planned faults are put into
 * the configuration before the machine is built, and strings reach the kernel as far pointers made
 * by the machine's data literals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "platform/fault.h"

namespace {

using machine::FailPoint;
using machine::FaultPlan;
using machine::Machine;
using machine::MachineConfig;
using machine::System;
using platform::FarPtr;

// The order matters: the export test collects names in this order and compares the whole list with
// the expected one.
constexpr const char* kThunkNames[] = {"CALLPROC32W", "FREELIBRARY32W", "LOADLIBRARYEX32W",
                                       "GETPROCADDRESS32W"};

MachineConfig On(System system, FaultPlan faults = {}) {
  MachineConfig config;
  config.system = system;
  config.faults = std::move(faults);
  return config;
}

FaultPlan Missing(std::string kernelExport) {
  FaultPlan faults;
  faults.missingKernelExports.insert(std::move(kernelExport));
  return faults;
}

TEST(KernelModulesTest, SystemModulesAreFoundWithoutRegardToCaseAndCountTheirUsers) {
  Machine m;
  auto& kernel = m.kernel();
  const auto handle = kernel.LoadLibrary(m.data().Literal("KERNEL"));
  // Win16 reports a failed load by a value below 32, so 32 or more means a real handle.
  ASSERT_GE(handle, 32);
  EXPECT_EQ(kernel.LoadLibrary(m.data().Literal("kernel.exe")), handle);
  EXPECT_EQ(kernel.modules().UsageCount("KERNEL"), 3u);  // the system's own and two loads
  // The count goes from 3 to 2 to 1 and then stays at 1 on the third call.
  kernel.FreeLibrary(handle);
  kernel.FreeLibrary(handle);
  kernel.FreeLibrary(handle);  // the system's own reference is never given up
  EXPECT_EQ(kernel.modules().UsageCount("kernel"), 1u);

  const auto user = kernel.LoadLibrary(m.data().Literal("User"));
  EXPECT_GE(user, 32);
  EXPECT_NE(user, handle);
  EXPECT_EQ(kernel.LoadLibrary(m.data().Literal("GDI32")), 2);  // no such 16-bit module
  EXPECT_EQ(kernel.LoadLibrary(FarPtr()), 2);
}

TEST(KernelModulesTest, ThunkServicesAreExportedOnlyWhereTheSystemHasThem) {
  struct Case {
    System system;
    FaultPlan faults;
    std::vector<std::string> found;  // of kThunkNames
  };
  const Case cases[] = {
      {System::Win31, {}, {}},
      {System::Win95,
       {},
       {"CALLPROC32W", "FREELIBRARY32W", "LOADLIBRARYEX32W", "GETPROCADDRESS32W"}},
      {System::Nt4, {}, {"CALLPROC32W", "FREELIBRARY32W", "LOADLIBRARYEX32W", "GETPROCADDRESS32W"}},
      {System::Win98,
       Missing("CALLPROC32W"),
       {"FREELIBRARY32W", "LOADLIBRARYEX32W", "GETPROCADDRESS32W"}},
  };
  for (const Case& c : cases) {
    Machine m(On(c.system, c.faults));
    const auto kernel = m.kernel().LoadLibrary(m.data().Literal("KERNEL"));
    std::vector<std::string> found;
    for (const char* name : kThunkNames) {
      const platform::FarProc address = m.kernel().GetProcAddress(kernel, m.data().Literal(name));
      // An export the system lacks gives a nil address and not a fault, so its name is left out of
      // the list.
      if (!address.IsNil()) {
        found.push_back(name);
        EXPECT_EQ(m.cpu().NameOf(address), name);
      }
    }
    EXPECT_EQ(found, c.found) << m.profile().name;
    // The same export under another spelling; nothing under a handle that is no module.
    EXPECT_EQ(m.kernel().GetProcAddress(kernel, m.data().Literal("getProcAddress32W")),
              m.kernel().GetProcAddress(kernel, m.data().Literal("GETPROCADDRESS32W")));
    EXPECT_TRUE(m.kernel().GetProcAddress(0x1234, m.data().Literal("CALLPROC32W")).IsNil());
    // Win16 passes an ordinal as a zero selector with the number in the offset, here 5; this
    // lookup gives nil for it.
    EXPECT_TRUE(m.kernel().GetProcAddress(kernel, FarPtr(0, 5)).IsNil());  // an ordinal
  }
}

TEST(KernelModulesTest, InjectedLoadLibraryFailureGivesFileNotFound) {
  FaultPlan faults;
  // After(1, 1) lets one load through, fails the next one and then lets loads pass again, as the
  // three calls below show.
  faults.loadLibrary16 = FailPoint::After(1, 1);
  Machine m(On(System::Win98, faults));
  const FarPtr name = m.data().Literal("KERNEL");
  EXPECT_GE(m.kernel().LoadLibrary(name), 32);
  EXPECT_EQ(m.kernel().LoadLibrary(name), 2);
  EXPECT_GE(m.kernel().LoadLibrary(name), 32);
}

TEST(KernelTest, WinFlagsFollowTheProfile) {
  for (const machine::Profile& p : machine::kProfiles) {
    Machine m(On(p.system));
    // WF_WINNT must be set for Nt4 and clear for the other profiles, while WF_PMODE must be set
    // for all of them.
    const uint32_t flags = m.kernel().GetWinFlags();
    EXPECT_EQ((flags & platform::WF_WINNT) != 0, p.system == System::Nt4) << p.name;
    EXPECT_NE(flags & platform::WF_PMODE, 0u) << p.name;
  }
}

TEST(KernelTest, LstrlenCountsToTheZeroAndFaultsOnAStringLeavingItsSegment) {
  Machine m;
  EXPECT_EQ(m.kernel().lstrlen(m.data().Literal("")), 0);
  EXPECT_EQ(m.kernel().lstrlen(m.data().Literal("GetDriveType")), 12);
  EXPECT_EQ(m.kernel().lstrlen(FarPtr()), 0);
  const FarPtr block = m.space().AllocateSegment(8, platform::SegmentKind::Data);
  // All eight bytes are filled, so no zero ends the text and the count would have to read offset
  // 8, past the segment.
  m.memory().Fill(block, 'x', 8);
  EXPECT_THROW(m.kernel().lstrlen(block), platform::MachineFault);
}

TEST(KernelTest, WinExecFindsNothingUntilAHandlerIsSet) {
  Machine m;
  const FarPtr line = m.data().Literal("notepad readme.txt");
  // 2 is the file-not-found result; once a handler is set, its own return value comes back
  // unchanged, here 33.
  EXPECT_EQ(m.kernel().WinExec(line, 1), 2);
  std::string seen;
  uint16_t seenShow = 0;
  m.kernel().SetWinExecHandler([&](std::string commandLine, uint16_t show) -> uint16_t {
    seen = std::move(commandLine);
    seenShow = show;
    return 33;
  });
  EXPECT_EQ(m.kernel().WinExec(line, 3), 33);
  EXPECT_EQ(seen, "notepad readme.txt");
  EXPECT_EQ(seenShow, 3);
}

TEST(KernelTest, GlobalHeapCallsReachTheHeapAndItsFaultPlan) {
  FaultPlan faults;
  faults.globalAlloc = FailPoint::After(1, 1);
  Machine m(On(System::Win98, faults));
  auto& k = m.kernel();
  const auto block = k.GlobalAlloc(platform::GMEM_MOVEABLE, 200);
  ASSERT_NE(block, 0);
  EXPECT_EQ(k.GlobalAlloc(platform::GMEM_MOVEABLE, 200), 0);
  const FarPtr p = k.GlobalLock(block);
  // These are the last four bytes of the 200-byte block, 196 to 199, so the later check shows that
  // growing keeps the contents to the end.
  m.memory().Store<uint32_t>(p + 196, 0xC0FFEE);
  EXPECT_FALSE(k.GlobalUnlock(block));
  ASSERT_EQ(k.GlobalReAlloc(block, 400, platform::GMEM_MOVEABLE), block);
  // The handle stays the same but the address does not, so the block must be locked again after
  // GlobalReAlloc before it is read.
  const FarPtr moved = k.GlobalLock(block);
  EXPECT_EQ(m.memory().Load<uint32_t>(moved + 196), 0xC0FFEEu);
  EXPECT_THROW(m.memory().Load<uint32_t>(p), platform::MachineFault);  // the old address died
  EXPECT_NE(k.GlobalFree(block), 0);                                   // still locked
  k.GlobalUnlock(block);
  EXPECT_EQ(k.GlobalFree(block), 0);
}

}  // namespace
