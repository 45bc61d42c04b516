#include <string>
#include <vector>

#include "bridge_fixture.h"

namespace bridge_test {
namespace {

using bridge::ProcId;
using bridge::WindowArg;

TEST_F(BridgeTest, PointerSlotsArriveAsLinearAddressesAndValuesUnchanged) {
  const ProcId id = Bind("PI", "testmod", "pi");
  ASSERT_EQ(id, 0);  // ProcId 0 goes the normal way
  const FarPtr record = Block(32);
  const uint16_t sp = m_.cpu().SP();
  EXPECT_EQ(Call(id, record, record.raw), kResult);
  EXPECT_EQ(m_.cpu().SP(), sp);
  EXPECT_EQ(seen_.args, (std::vector<uint32_t>{Linear(record), record.raw}));
  EXPECT_EQ(Call(id, FarPtr(), uint32_t{0}), kResult);  // nil stays 0
  EXPECT_EQ(seen_.args, (std::vector<uint32_t>{0, 0}));
}

TEST_F(BridgeTest, TenArgumentsWithTheirPointersTranslated) {
  const ProcId id = Bind("Ten", "testmod", "ppppiipppp");
  ASSERT_GE(id, 0);
  FarPtr p[8];
  for (FarPtr& block : p) block = Block(8);
  EXPECT_EQ(Call(id, p[0], p[1], p[2], p[3], uint32_t{5}, p[4].raw, p[4], p[5], p[6], p[7]),
            kResult);
  EXPECT_EQ(seen_.args, (std::vector<uint32_t>{Linear(p[0]), Linear(p[1]), Linear(p[2]),
                                               Linear(p[3]), 5, p[4].raw, Linear(p[4]),
                                               Linear(p[5]), Linear(p[6]), Linear(p[7])}));
}

TEST_F(BridgeTest, TranslateArgsWritesCountMaskAndAddressOverTheReturnAddressAndProcId) {
  struct Case {
    const char* name;
    const char* templ;
    std::vector<uint32_t> args;  // first to last
    uint32_t pointerMask;
  };
  const Case cases[] = {
      {"None", "", {}, 0},
      {"Six", "wppppi", {0x00010005, 1, 2, 3, 4, 5}, 0x1E},  // a high word: not converted
      {"PI", "pi", {0x11112222, 0x33334444}, 0x2},
  };
  for (const Case& c : cases) {
    const ProcId id = Bind(c.name, "testmod", c.templ);
    ASSERT_GE(id, 0);
    const uint16_t sp = m_.cpu().SP();
    for (const uint32_t arg : c.args) m_.cpu().Push32(arg);
    m_.cpu().Push32(static_cast<uint32_t>(id));
    m_.cpu().Push32(0xCA11E12u);  // the return address
    m_.cpu().SetSP(static_cast<uint16_t>(m_.cpu().SP() - 8));
    bridge_.TranslateArgs(m_.cpu().SlotAddress(2));
    EXPECT_EQ(m_.cpu().Slot(1), c.args.size()) << c.templ;
    EXPECT_EQ(m_.cpu().Slot(2), c.pointerMask) << c.templ;
    EXPECT_EQ(m_.cpu().Slot(3), EntryOf(id).ProcAddress32) << c.templ;
    for (size_t k = 0; k < c.args.size(); ++k)
      EXPECT_EQ(m_.cpu().Slot(static_cast<int>(4 + k)), c.args[c.args.size() - 1 - k]);
    m_.cpu().SetSP(sp);
  }
}

TEST_F(BridgeTest, AnEmptyTemplateCallsWithNoArguments) {
  const ProcId id = Bind("None", "testmod", "");
  const uint16_t sp = m_.cpu().SP();
  EXPECT_EQ(Call(id), kResult);
  EXPECT_EQ(m_.cpu().SP(), sp);
  EXPECT_TRUE(seen_.args.empty());
  EXPECT_EQ(seen_.calls, 1u);
}

struct FailedCall {
  const char* templ;
  ProcId id;
};

class FailedCallTest : public BridgeTest, public testing::WithParamInterface<FailedCall> {
 protected:
  uint32_t CallFailed() {
    return std::string(GetParam().templ).empty()
               ? Call(GetParam().id)
               : Call(GetParam().id, uint32_t{0xAAAA}, FarPtr(0xBBBB));
  }
};

TEST_P(FailedCallTest, AnsweredYesRemovesExactlyWhatTheCallerPushedAndGivesZero) {
  const ProcId id = Bind("Missing", "testmod", GetParam().templ);
  ASSERT_EQ(id, GetParam().id);
  const uint16_t sp = m_.cpu().SP();
  dialogs_.answer = platform::IDYES;
  EXPECT_EQ(CallFailed(), 0u);
  EXPECT_EQ(m_.cpu().SP(), sp);  // the typed entry's far call checked the balance too
  EXPECT_EQ(bridge_.DropBytes, static_cast<uint16_t>(4 * -GetParam().id));
  EXPECT_EQ(dialogs_.asked, (std::vector<test_support::ScriptedDialogs::Question>{
                                {"Error calling 32 bit function, continue?", "Call32", 36}}));
  EXPECT_EQ(seen_.calls, 0u);
}

TEST_P(FailedCallTest, AnsweredNoEndsTheProgramWithCode1AfterTheExitHooks) {
  const int exitCode = m_.RunTask([&] {
    bridge_.InitBridge();
    ASSERT_EQ(Bind("None", "testmod", ""), 0);
    ASSERT_EQ(Bind("Other", "other", ""), 1);
    ASSERT_EQ(Bind("Missing", "testmod", GetParam().templ), GetParam().id);
    dialogs_.answer = platform::IDNO;
    CallFailed();
    ADD_FAILURE() << "the call came back";
  });
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(dialogs_.asked.size(), 1u);
  EXPECT_EQ(m_.modules32().References("testmod"), 0u);
  EXPECT_EQ(m_.modules32().References("other"), 0u);
  EXPECT_EQ(bridge_.ProcCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Templates, FailedCallTest,
                         testing::Values(FailedCall{"", -1}, FailedCall{"ip", -3}));

TEST_F(BridgeTest, AFailedCallWithNoAnswerSourceEndsTheProgram) {
  bridge::Bridge bridge(m_.memory(), m_.cpu(), m_.data(), m_.runtime(), kernel_, m_.user());
  m_.user().SetDialogHost(nullptr);
  testing::internal::CaptureStderr();
  const int exitCode = m_.RunTask([&] {
    bridge.InitBridge();
    const bridge::TypedEntry<> entry{bridge.Call32Address()};
    entry(m_.cpu(), bridge.BindProc32(Text("Missing"), Text("testmod"), Text("")));
  });
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(exitCode, 1);
  EXPECT_NE(said.find("Error calling 32 bit function, continue?"), std::string::npos);
}

}  // namespace
}  // namespace bridge_test
