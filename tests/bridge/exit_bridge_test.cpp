#include <string>
#include <vector>

#include "bridge_fixture.h"

namespace bridge_test {
namespace {

// An exit hook installed before the bridge's: it must run after ExitBridge.
struct EarlierHook {
  static uint32_t Run(void* self, platform::Cpu& cpu) {
    auto& hook = *static_cast<EarlierHook*>(self);
    hook.ran = true;
    hook.freedBefore = hook.spy->freed;
    cpu.ReturnFar(0);
    return 0;
  }
  explicit EarlierHook(SpyKernel& s) : spy(&s) {}
  SpyKernel* spy;
  bool ran = false;
  std::vector<std::string> freedBefore;
};

class ExitBridgeTest : public BridgeTest {
 protected:
  ExitBridgeTest() {
    m_.runtime().SetExitProc(m_.cpu().Register("EarlierHook", EarlierHook::Run, &hook_));
  }
  EarlierHook hook_{kernel_};
};

TEST_F(ExitBridgeTest, GivesBackEveryReferenceLastBindingFirstAndFreesTheTable) {
  const uint32_t blocks = m_.globalHeap().BlockCount();
  const int exitCode = m_.RunTask([&] {
    bridge_.InitBridge();
    ASSERT_EQ(Bind("None", "testmod", ""), 0);
    ASSERT_EQ(Bind("Other", "other", ""), 1);
    ASSERT_LT(Bind("Missing", "other", ""), 0);
    ASSERT_EQ(Bind("GetCapture", "USER32", ""), 2);
    ASSERT_EQ(Bind("None", "testmod", "i"), 3);
    kernel_.freed.clear();  // the bootstrap's and the failed binding's
    EXPECT_EQ(m_.modules32().References("testmod"), 2u);
  });
  EXPECT_EQ(exitCode, 0);
  const std::vector<std::string> lastFirst = {"testmod", "user32", "other", "testmod"};
  EXPECT_EQ(kernel_.freed, lastFirst);
  EXPECT_TRUE(hook_.ran);
  EXPECT_EQ(hook_.freedBefore, lastFirst);  // the hook before the bridge's ran after it
  for (const char* module : {"testmod", "other", "user32", "kernel32"})
    EXPECT_EQ(m_.modules32().References(module), 0u) << module;
  EXPECT_EQ(m_.globalHeap().BlockCount(), blocks);
  EXPECT_TRUE(bridge_.ProcEntries.IsNil());
  EXPECT_EQ(bridge_.ProcBlock, 0);
  EXPECT_EQ(bridge_.ProcCount, 0);
  EXPECT_EQ(bridge_.ProcCapacity, 0);
  EXPECT_EQ(bridge_.BridgeReady, 1);
  EXPECT_TRUE(m_.runtime().ExitProc().IsNil());
}

TEST_F(ExitBridgeTest, WithNoBindingsReleasesNothing) {
  const int exitCode = m_.RunTask([&] { bridge_.InitBridge(); });
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(kernel_.freed.empty());
  EXPECT_EQ(kernel_.globalFreeCalls, 0u);
  EXPECT_TRUE(hook_.ran);
}

}  // namespace
}  // namespace bridge_test
