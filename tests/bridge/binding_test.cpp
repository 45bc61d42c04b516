/*
 * Drives BindProc32 through the fixture's Bind and checks both the returned id and the state left
 * behind: table entries and capacity, module references and the names looked up. A template's
 * letters become a parameter count and two bit masks in a ProcEntry; a failed binding yields a
 * negative number instead of an id. The table tests fill it to a boundary, then make a resize or
 * lock fail and call surviving entries.
 */
#include <string>
#include <vector>

#include "bridge_fixture.h"

namespace bridge_test {
namespace {

using bridge::ProcId;
using machine::FailPoint;
using machine::FaultPlan;
using machine::System;

TEST_F(BridgeTest, TemplatesGiveTheCountAndTheMasksFirstLetterHighest) {
  struct Case {
    std::string templ;
    int32_t count;
    uint32_t pointerMask, windowMask;
  };
  // The last letter owns bit 0 and each letter before it the next bit up: in "wppppi" the i is bit
  // 0, the four p are bits 1 to 4 (0x1E) and the w is bit 5 (0x20). An i sets no bit in either
  // mask, and 32 letters fill a mask exactly.
  const Case cases[] = {
      {"", 0, 0, 0},
      {"wppppi", 6, 0x1E, 0x20},
      {"ppppiipppp", 10, 0x3CF, 0},
      {"wi", 2, 0, 0x2},
      {"iw", 2, 0, 0x1},
      {std::string(32, 'p'), 32, 0xFFFFFFFF, 0},
      {"w" + std::string(31, 'i'), 32, 0, 0x80000000},
  };
  for (const Case& c : cases) {
    const ProcId id = Bind("None", "testmod", c.templ);
    ASSERT_GE(id, 0) << c.templ;
    const bridge::ProcEntry e = EntryOf(id);
    EXPECT_EQ(e.ParamCount, c.count) << c.templ;
    EXPECT_EQ(e.PointerMask, c.pointerMask) << c.templ;
    EXPECT_EQ(e.WindowMask, c.windowMask) << c.templ;
    EXPECT_EQ(BoundName(id), "None");
  }
  EXPECT_EQ(bridge_.BindFailed, 0);
}

TEST_F(BridgeTest, BadTemplatesFailWithTheValueOfTheirFullLengthAndLoadNothing) {
  ASSERT_GE(Bind("None", "testmod", "i"), 0);  // the bridge is ready
  const uint32_t references = m_.modules32().References("testmod");
  struct Case {
    std::string templ;
    ProcId failure;
  };
  // The value is -(length + 1), wherever the bad letter stands: 33 letters give -34, "p i" gives
  // -4. Case matters, as "pP" shows.
  const Case cases[] = {
      {std::string(33, 'i'), -34}, {"pP", -3}, {"p i", -4}, {"x", -2}, {"ppppiipppq", -11},
      {std::string(40, 'z'), -41},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bind("None", "testmod", c.templ), c.failure) << c.templ;
    EXPECT_EQ(bridge_.BindFailed, 1);
  }
  EXPECT_EQ(m_.modules32().References("testmod"), references);
  EXPECT_EQ(bridge_.ProcCount, 1);
}

TEST_F(BridgeTest, ProcIdsCountOnlyTheBindingsThatSucceed) {
  EXPECT_EQ(Bind("None", "testmod", "pi"), 0);
  EXPECT_EQ(bridge_.BindFailed, 0);
  EXPECT_EQ(Bind("Missing", "testmod", "pi"), -3);
  // The empty template gives -(0 + 1) = -1, so even the shortest failure stays distinct from id 0.
  EXPECT_EQ(Bind("None", "nosuchmodule", ""), -1);
  EXPECT_EQ(Bind("None", "testmod", "pi"), 1);
  EXPECT_EQ(bridge_.BindFailed, 1);  // a later success puts back the 1 it found
  EXPECT_EQ(bridge_.ProcCount, 2);
  // The failed lookup gave its module reference back.
  EXPECT_EQ(m_.modules32().References("testmod"), 2u);
}

TEST_F(BridgeTest, EveryBindingTakesAReferenceOfItsOwn) {
  // The module name is written in another case and still reaches the one "testmod": three
  // references, one handle.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Bind("None", "TestMod", ""), i);
  EXPECT_EQ(m_.modules32().References("testmod"), 3u);
  EXPECT_EQ(bridge_.BindFailed, 0);
  const bridge::ProcEntry first = EntryOf(0), last = EntryOf(2);
  EXPECT_EQ(first.Module32, last.Module32);
}

TEST_F(BridgeTest, TheThreeNamesAreTriedInOrderOnlyWhileNothingIsFound) {
  ASSERT_GE(Bind("None", "testmod", ""), 0);  // the bootstrap's own lookup is past
  struct Case {
    std::string name, templ;
    std::vector<std::string> lookups;
    std::string bound;  // empty: not found
  };
  // The lengths sit on both sides of the limits. With 121 characters the decorated name has 1 +
  // 121 + 2 = 124 and is still tried, with 122 it is left out; the name plus A is tried at 126
  // characters in all and left out at 127.
  const std::string n121(121, 'n'), n122(122, 'n'), n125(125, 'n'), n126(126, 'n');
  // The number after @ counts four bytes a parameter, so "ii" asks for @8.
  const Case cases[] = {
      {"Plain", "", {"Plain"}, "Plain"},
      {"Decorated", "ii", {"Decorated", "_Decorated@8"}, "_Decorated@8"},
      {"Suffix", "p", {"Suffix", "_Suffix@4", "SuffixA"}, "SuffixA"},
      {"Absent", "", {"Absent", "_Absent@0", "AbsentA"}, ""},
      {n121, "", {n121, "_" + n121 + "@0", n121 + "A"}, ""},
      {n122, "", {n122, n122 + "A"}, ""},
      {n125, "", {n125, n125 + "A"}, ""},
      {n126, "", {n126}, ""},
  };
  for (const Case& c : cases) {
    // Each case must start with an empty log, or the names of the case before would count.
    kernel_.lookups.clear();
    const ProcId id = Bind(c.name, "testmod", c.templ);
    EXPECT_EQ(kernel_.lookups, c.lookups) << c.name.size() << " " << c.name;
    if (c.bound.empty()) {
      EXPECT_LT(id, 0) << c.name;
    } else {
      ASSERT_GE(id, 0) << c.name;
      EXPECT_EQ(BoundName(id), c.bound);
    }
  }
}

TEST_F(BridgeTest, TheTableGrowsByTenWhenFullEvenForABindingThatThenFails) {
  EXPECT_EQ(bridge_.ProcCapacity, 0);
  EXPECT_TRUE(bridge_.ProcEntries.IsNil());
  ASSERT_EQ(Bind("None", "testmod", ""), 0);
  EXPECT_EQ(bridge_.ProcCapacity, 10);
  const auto block = m_.globalHeap().Info(bridge_.ProcBlock);
  ASSERT_TRUE(block.has_value());
  // Ten entries of 20 bytes each; the one lock shows that the block stays locked between bindings.
  EXPECT_EQ(block->size, 200u);
  EXPECT_EQ(block->lockCount, 1u);
  for (int i = 1; i < 10; ++i) ASSERT_EQ(Bind("None", "testmod", "i"), i);
  EXPECT_EQ(bridge_.ProcCapacity, 10);

  // This eleventh binding finds ten of ten entries used and grows the table before its template is
  // turned down, so the capacity is 20 though the result is -2.
  EXPECT_EQ(Bind("None", "testmod", "X"), -2);
  EXPECT_EQ(bridge_.ProcCapacity, 20);
  EXPECT_EQ(m_.globalHeap().Info(bridge_.ProcBlock)->size, 400u);
  EXPECT_EQ(m_.globalHeap().Info(bridge_.ProcBlock)->lockCount, 1u);
  // Growth goes through GlobalReAlloc; a second GlobalAlloc would raise this count.
  EXPECT_EQ(kernel_.globalAllocCalls, 1u);
  // The moved block kept every entry.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(EntryOf(i).ParamCount, i == 0 ? 0 : 1);
}

TEST_F(BridgeTest, TheTableStopsAt1630Entries) {
  // Steps of ten reach 1,630 entries, 32,600 bytes; the next step would be 32,800, past the
  // largest signed 16-bit value, 32,767.
  for (int i = 0; i < 1630; ++i) ASSERT_EQ(Bind("PI", "testmod", "pi"), i);
  const platform::HGLOBAL16 block = bridge_.ProcBlock;
  EXPECT_EQ(m_.globalHeap().Info(block)->size, 1630u * 20);
  // Growing to 1,640 entries asks for a size that cannot be met.
  EXPECT_EQ(Bind("PI", "testmod", "pi"), -3);
  EXPECT_EQ(Bind("PI", "testmod", "pi"), -3);
  EXPECT_EQ(bridge_.ProcCapacity, 1630);
  EXPECT_EQ(bridge_.ProcCount, 1630);
  EXPECT_EQ(bridge_.ProcBlock, block);
  EXPECT_EQ(m_.globalHeap().Info(block)->size, 1630u * 20);
  EXPECT_EQ(m_.globalHeap().Info(block)->lockCount, 1u);
  EXPECT_EQ(m_.modules32().References("testmod"), 1630u);
  // The last entry must still work: the pointer reaches the function as a linear address, the
  // integer unchanged.
  const FarPtr record = Block(8);
  EXPECT_EQ(Call(1629, record, uint32_t{5}), kResult);
  EXPECT_EQ(seen_.args, (std::vector<uint32_t>{Linear(record), 5}));
}

struct GrowthFault {
  const char* what;
  void (*plan)(FaultPlan&);
  // True where the fault strikes once, so that the next binding can grow the table; false where it
  // stays.
  bool laterBindingGrows;
  uint32_t locks;  // on the block after the failure
};

class GrowthFaultTest : public BridgeTest, public testing::WithParamInterface<GrowthFault> {};

TEST_P(GrowthFaultTest, AFailedGrowthKeepsTheTableWhereItWasAndCallable) {
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Bind("PI", "testmod", "pi"), i);
  const platform::HGLOBAL16 block = bridge_.ProcBlock;
  // Planned only now that the table is full, so the fault meets the growth and not the first block
  // or the bootstrap.
  GetParam().plan(m_.faults());

  EXPECT_EQ(Bind("PI", "testmod", "pi"), -3);
  EXPECT_EQ(bridge_.ProcCapacity, 10);
  EXPECT_EQ(bridge_.ProcCount, 10);
  EXPECT_EQ(bridge_.ProcBlock, block);
  EXPECT_EQ(m_.globalHeap().Info(block)->lockCount, GetParam().locks);
  EXPECT_EQ(m_.modules32().References("testmod"), 10u);
  for (const ProcId id : {0, 9}) {
    const FarPtr record = Block(4);
    EXPECT_EQ(Call(id, record, uint32_t{7}), kResult);
    EXPECT_EQ(seen_.args, (std::vector<uint32_t>{Linear(record), 7}));
  }

  if (GetParam().laterBindingGrows) {
    EXPECT_EQ(Bind("PI", "testmod", "pi"), 10);
    EXPECT_EQ(bridge_.ProcCapacity, 20);
  } else {
    EXPECT_EQ(Bind("PI", "testmod", "pi"), -3);
    EXPECT_EQ(bridge_.ProcCapacity, 10);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, GrowthFaultTest,
    testing::Values(
        GrowthFault{"ReAllocFailsAlways",
                    [](FaultPlan& f) { f.globalReAlloc = FailPoint::Always(); }, false, 1},
        GrowthFault{"ReAllocFailsOnce",
                    [](FaultPlan& f) { f.globalReAlloc = FailPoint::After(0, 1); }, true, 1},
        GrowthFault{"LockAfterTheMoveFailsOnce",
                    [](FaultPlan& f) { f.globalLock = FailPoint::After(0, 1); }, true, 1},
        GrowthFault{"ReAllocAndTheLockAgainFail",
                    [](FaultPlan& f) {
                      // Both calls fail in one growth: the resize, then the lock that follows it.
                      // That leaves a lock count of 0, and the next growth still succeeds.
                      f.globalReAlloc = FailPoint::After(0, 1);
                      f.globalLock = FailPoint::After(0, 1);
                    },
                    // The block did not move: the table stays where it is, unlocked.
                    true, 0}),
    [](const testing::TestParamInfo<GrowthFault>& info) { return info.param.what; });

using FaultSetter = void (*)(FaultPlan&);
class FirstBlockFaultTest : public BridgeTest, public testing::WithParamInterface<FaultSetter> {};

TEST_P(FirstBlockFaultTest, LeavesNoBlockAndTheNextBindingTriesAgain) {
  GetParam()(m_.faults());
  // Counted before the binding, so that a block allocated but not lockable shows up if it is not
  // freed again.
  const uint32_t blocks = m_.globalHeap().BlockCount();
  EXPECT_EQ(Bind("None", "testmod", "ii"), -3);
  EXPECT_TRUE(bridge_.ProcEntries.IsNil());
  EXPECT_EQ(bridge_.ProcCapacity, 0);
  EXPECT_EQ(m_.globalHeap().BlockCount(), blocks);
  EXPECT_EQ(m_.modules32().References("testmod"), 0u);
  EXPECT_EQ(Bind("None", "testmod", "ii"), 0);
  EXPECT_EQ(bridge_.ProcCapacity, 10);
}

INSTANTIATE_TEST_SUITE_P(Faults, FirstBlockFaultTest,
                         testing::Values(
                             +[](FaultPlan& f) { f.globalAlloc = FailPoint::After(0, 1); },
                             +[](FaultPlan& f) { f.globalLock = FailPoint::After(0, 1); }));

}  // namespace
}  // namespace bridge_test
