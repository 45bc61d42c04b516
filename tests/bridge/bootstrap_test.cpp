/*
 * Checks when the bridge counts as ready. A binding made while BridgeReady is 0 runs the
 * bootstrap, which loads KERNEL, takes the thunk services from it and uses them to find
 * GetLastError in kernel32. The parameterized test stops this at different steps and watches
 * bindings, table and program end; the later tests let the bootstrap succeed on a second try and
 * run InitBridge over a bridge already in use.
 */
#include "bridge_fixture.h"

namespace bridge_test {
namespace {

using machine::FailPoint;
using machine::FaultPlan;
using machine::System;

struct Unready {
  const char* what;
  System system;
  void (*plan)(FaultPlan&);
  bool servicesFound;  // the three the kernel32 lookup needs, and so GetLastError32
  // Separate from servicesFound, since CALLPROC32W can be missing while the others are there.
  bool callProcFound;
};

class BridgeUnreadyTest : public BridgeTest, public testing::WithParamInterface<Unready> {
 protected:
  // The faults are planned after the machine is built but before the test body, so they cannot
  // disturb the fixture's own set-up.
  BridgeUnreadyTest() : BridgeTest(Config(GetParam().system)) { GetParam().plan(m_.faults()); }
};

TEST_P(BridgeUnreadyTest, EveryBindingRepeatsTheBootstrapAndFailsWithoutABlock) {
  const Unready& c = GetParam();
  const uint32_t blocks = m_.globalHeap().BlockCount();
  // Runs as a task so that its end goes through the exit hook InitBridge installs, which is how
  // ExitBridge comes to run.
  int exitCode = m_.RunTask([&] {
    bridge_.InitBridge();
    // The results follow the template lengths 2, 0 and 1 as -(length + 1); the cause of the
    // failure does not show in them.
    EXPECT_EQ(Bind("None", "testmod", "pi"), -3);
    EXPECT_EQ(Bind("None", "testmod", ""), -1);
    EXPECT_EQ(Bind("None", "testmod", "w"), -2);
    // One KERNEL load for each of the three bindings.
    EXPECT_EQ(kernel_.loadLibraryCalls, 3u);
    EXPECT_EQ(bridge_.BridgeReady, 0);
    EXPECT_EQ(bridge_.BindFailed, 1);
    EXPECT_EQ(bridge_.ThunkServices.LoadLibraryEx32W.IsNil(), !c.servicesFound);
    EXPECT_EQ(bridge_.ThunkServices.CallProc32W.IsNil(), !c.callProcFound);
    EXPECT_EQ(kernel_.globalAllocCalls, 0u);
    EXPECT_TRUE(bridge_.ProcEntries.IsNil());
    EXPECT_EQ(m_.modules32().References("kernel32"), 0u);
    EXPECT_EQ(m_.kernel().modules().UsageCount("KERNEL"), 1u);
    kernel_.freed.clear();  // the bootstrap's own kernel32 references
  });
  // ExitBridge released nothing: no call of FREELIBRARY32W, no block freed.
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(kernel_.freed.empty());
  EXPECT_EQ(kernel_.globalFreeCalls, 0u);
  EXPECT_EQ(m_.globalHeap().BlockCount(), blocks);
  EXPECT_EQ(m_.modules32().References("testmod"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, BridgeUnreadyTest,
    testing::Values(
        Unready{"Win31", System::Win31, [](FaultPlan&) {}, false, false},
        Unready{"NoKernel", System::Win98,
                [](FaultPlan& f) { f.loadLibrary16 = FailPoint::Always(); }, false, false},
        Unready{"NoCallProc32W", System::Win95,
                [](FaultPlan& f) { f.missingKernelExports = {"CALLPROC32W"}; }, true, false},
        Unready{"NoGetLastError", System::Nt4,
                [](FaultPlan& f) { f.missingWin32Exports = {"kernel32!GetLastError"}; }, true,
                true},
        Unready{"NoKernel32", System::WinMe,
                [](FaultPlan& f) { f.loadLibraryEx32 = FailPoint::Always(); }, true, true}),
    [](const testing::TestParamInfo<Unready>& info) { return info.param.what; });

TEST_F(BridgeTest, TheFirstBootstrapThatFindsEverythingMakesTheBridgeReadyForGood) {
  // Only the first load fails: attempt one stops there, attempt two completes, and the third
  // binding skips the bootstrap, hence two loads for three bindings.
  m_.faults().loadLibrary16 = FailPoint::After(0, 1);
  EXPECT_EQ(Bind("None", "testmod", "i"), -2);
  EXPECT_EQ(bridge_.BridgeReady, 0);
  EXPECT_EQ(Bind("None", "testmod", "i"), 0);
  EXPECT_EQ(bridge_.BridgeReady, 1);
  EXPECT_NE(bridge_.GetLastError32, 0u);
  EXPECT_EQ(Bind("None", "testmod", "i"), 1);
  EXPECT_EQ(kernel_.loadLibraryCalls, 2u);
  // The bootstrap's own references are given back.
  EXPECT_EQ(m_.modules32().References("kernel32"), 0u);
  EXPECT_EQ(m_.kernel().modules().UsageCount("KERNEL"), 1u);
  EXPECT_EQ(bridge_.BindFailed, 1);
}

TEST_F(BridgeTest, InitBridgeClearsTheAddressesAndBecomesTheExitHook) {
  ASSERT_GE(Bind("None", "testmod", ""), 0);
  // Registered without a function: the address serves for comparison and must not be called.
  const FarProc previous = m_.cpu().Register("previous hook", nullptr, nullptr);
  m_.runtime().SetExitProc(previous);
  bridge_.InitBridge();
  EXPECT_TRUE(bridge_.ThunkServices.CallProc32W.IsNil());
  EXPECT_TRUE(bridge_.ThunkServices.GetProcAddress32W.IsNil());
  EXPECT_EQ(bridge_.GetLastError32, 0u);
  EXPECT_EQ(bridge_.SavedExitHook, previous);
  EXPECT_EQ(m_.runtime().ExitProc(), bridge_.ExitBridgeAddress());
  EXPECT_EQ(bridge_.BridgeReady, 1);  // left as it was
  EXPECT_EQ(bridge_.ProcCount, 1);
}

}  // namespace
}  // namespace bridge_test
