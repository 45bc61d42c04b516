#include <gtest/gtest.h>

#include <set>

#include "machine/machine.h"
#include "platform/fault.h"
#include "platform/stack_frame.h"

namespace {

using machine::Machine;
using platform::FarPtr;
using platform::MachineFault;

TEST(MemoryTest, FarPointersTranslateOnlyInsideTheirSegment) {
  Machine m;
  const FarPtr block = m.space().AllocateSegment(100, platform::SegmentKind::Data);
  platform::Memory& mem = m.memory();
  mem.Store<uint32_t>(block + 96, 0xDEADBEEF);
  EXPECT_EQ(mem.Load<uint32_t>(block + 96), 0xDEADBEEFu);
  EXPECT_THROW(mem.Load<uint32_t>(block + 97), MachineFault);  // last byte past the limit
  EXPECT_THROW(mem.Load<uint8_t>(FarPtr()), MachineFault);     // nil
  EXPECT_EQ(mem.Translate(FarPtr(), 0), 0u);                   // nil as no object is linear nil
  mem.Store<uint32_t>(block, FarPtr(0, 1).raw);                // the null selector holds no byte
  EXPECT_THROW(mem.TranslateWords(mem.WordsAt(block, 1), 1), MachineFault);
  EXPECT_THROW(mem.Load<uint8_t>(FarPtr(0x1234, 0)), MachineFault);
  // A code selector is not readable as data.
  EXPECT_THROW(mem.Load<uint8_t>(FarPtr(m.cpu().Register("x", nullptr, nullptr).Selector(), 0)),
               MachineFault);
  // The segment's index under another privilege level or in the GDT names nothing of the task's.
  for (const uint16_t alias : {0, 1, 2, 3, 4, 5, 6}) {
    const FarPtr other(static_cast<uint16_t>((block.Selector() & ~7) | alias), 0);
    EXPECT_THROW(mem.Load<uint8_t>(other), MachineFault) << alias;
    mem.Store<uint32_t>(block, other.raw);
    EXPECT_THROW(mem.TranslateWords(mem.WordsAt(block, 1), 1), MachineFault) << alias;
  }
}

TEST(MemoryTest, RecordsOfATableLieInsideTheirSegment) {
  Machine m;
  platform::Memory& mem = m.memory();
  const FarPtr table = m.space().AllocateSegment(100, platform::SegmentKind::Data);  // 5 of 20
  mem.Store<uint32_t>(table + 80 + 12, 0xCAFE);
  EXPECT_EQ(mem.RecordWords(table, 4, 5).Get(3), 0xCAFEu);
  EXPECT_THROW(mem.RecordWords(table, 5, 5), MachineFault);
  // An index whose offset wraps round to 92 within 16 bits still lies past the segment.
  EXPECT_THROW(mem.RecordWords(table, (0x10000 + 92) / 4, 1), MachineFault);
  EXPECT_THROW(mem.RecordWords(FarPtr(0x1234, 0), 0, 1), MachineFault);
}

// Runs of every length the translation is entered at, the words past 16 among them: only the
// marked words change, nil stays 0, and mask bits past the run touch nothing.
TEST(MemoryTest, TranslateWordsChangesExactlyTheMarkedWords) {
  Machine m;
  platform::Memory& mem = m.memory();
  const FarPtr record = m.space().AllocateSegment(64, platform::SegmentKind::Data);
  const FarPtr block = m.space().AllocateSegment(4 * 33, platform::SegmentKind::Data);
  for (uint32_t length = 1; length <= 32; ++length) {
    for (uint32_t k = 0; k <= length; ++k) mem.Store<uint32_t>(block + 4 * k, (record + k).raw);
    mem.Store<uint32_t>(block + 4 * (length / 2), 0);
    // The first, the middle (nil), the last, and the word just past the run.
    const uint32_t mask =
        1u | 1u << (length / 2) | 1u << (length - 1) | (length < 32 ? 1u << length : 0);
    mem.TranslateWords(mem.WordsAt(block, length), mask);
    for (uint32_t k = 0; k <= length; ++k) {
      const bool marked = k < length && (mask >> k & 1) != 0;
      const uint32_t pushed = k == length / 2 ? 0 : (record + k).raw;
      const uint32_t expected = marked && pushed != 0 ? mem.Translate(record + k, 0) : pushed;
      EXPECT_EQ(mem.Load<uint32_t>(block + 4 * k), expected) << "word " << k << " of " << length;
    }
  }
  // A marked word that is no far pointer faults, past the 16th word too.
  for (const uint32_t k : {0u, 15u, 16u, 31u}) {
    mem.Store<uint32_t>(block + 4 * k, FarPtr(0x1234, 0).raw);
    EXPECT_THROW(mem.TranslateWords(mem.WordsAt(block, 32), 1u << k), MachineFault) << k;
  }
}

TEST(MemoryTest, LinearAccessReportsUnmappedMemoryAsAResult) {
  Machine m;
  const FarPtr block = m.space().AllocateSegment(16, platform::SegmentKind::Data);
  const platform::LinearAddr lin = m.memory().Translate(block, 16);
  uint32_t value = 0;
  EXPECT_TRUE(m.memory().LoadLinear(lin, value));
  EXPECT_FALSE(m.memory().LoadLinear(0, value));           // null
  EXPECT_FALSE(m.memory().LoadLinear(0xFFF0, value));      // first 64 KiB never mapped
  EXPECT_FALSE(m.memory().LoadLinear(0xFFFFFFFE, value));  // wraps
  std::string text;
  m.memory().Fill(block, 'a', 16);  // no terminating zero inside the mapped page's block
  m.space().FreeSegment(block.Selector());
  EXPECT_FALSE(m.memory().ReadLinearString(lin, text));
}

TEST(MemoryTest, StringsMustEndInsideTheirSegment) {
  Machine m;
  const FarPtr block = m.space().AllocateSegment(4, platform::SegmentKind::Data);
  m.memory().WriteString(block, "abc");
  EXPECT_EQ(m.memory().ReadString(block), "abc");
  m.memory().Fill(block, 'x', 4);
  EXPECT_THROW(m.memory().ReadString(block), MachineFault);
  EXPECT_THROW(m.memory().WriteString(block, "abcd"), MachineFault);
}

uint32_t AddTwo(void*, platform::Cpu& cpu) {
  const uint32_t sum = cpu.Slot(1) + cpu.Slot(2);
  cpu.ReturnFar(8);
  return sum;
}
uint32_t ForgetsArgs(void*, platform::Cpu& cpu) {
  cpu.ReturnFar(0);
  return 0;
}

TEST(CpuTest, FarCallChecksTheStackComesBackBalanced) {
  Machine m;
  platform::Cpu& cpu = m.cpu();
  const uint16_t sp = cpu.SP();
  const auto add = cpu.Register("AddTwo", AddTwo, nullptr);
  cpu.Push32(40);
  cpu.Push32(2);
  EXPECT_EQ(cpu.FarCall(add, 8), 42u);
  EXPECT_EQ(cpu.SP(), sp);

  cpu.Push32(1);
  EXPECT_THROW(cpu.FarCall(cpu.Register("ForgetsArgs", ForgetsArgs, nullptr), 4), MachineFault);
  EXPECT_THROW(cpu.FarCall(platform::FarProc(0x1234, 1), 0), MachineFault);
}

// Returns first, then reads its two arguments where they lie.
uint32_t AddsTwoAfterItsReturn(void*, platform::Cpu& cpu) {
  const platform::Words args = cpu.ReturnFarKeeping(1, 2);
  return args.Get(0) + args.Get(1);
}
uint32_t ClaimsMoreSlotsThanTheStackHolds(void*, platform::Cpu& cpu) {
  cpu.ReturnFarKeeping(1, platform::Cpu::kStackTop / 4);
  return 0;
}

TEST(CpuTest, ACalleeMayReadItsSlotsAfterItsReturn) {
  Machine m;
  platform::Cpu& cpu = m.cpu();
  const uint16_t sp = cpu.SP();
  EXPECT_EQ(cpu.FarCallWith(cpu.Register("AddsTwo", AddsTwoAfterItsReturn, nullptr), 40u, 2u), 42u);
  EXPECT_EQ(cpu.SP(), sp);
  const auto greedy = cpu.Register("Greedy", ClaimsMoreSlotsThanTheStackHolds, nullptr);
  EXPECT_THROW(cpu.FarCallWith(greedy, 1u), MachineFault);
}

// Returns, through ReturnTo, to the first return address it was ever given.
uint32_t ReturnsToItsFirstCaller(void* first, platform::Cpu& cpu) {
  auto& saved = *static_cast<uint32_t*>(first);
  const uint32_t address = cpu.Pop32();
  if (saved == 0) saved = address;
  cpu.ReturnTo(FarPtr(saved));
  return 0;
}
// Keeps the selectors of the return addresses it is given.
uint32_t KeepsReturnSelectors(void* selectors, platform::Cpu& cpu) {
  static_cast<std::set<uint16_t>*>(selectors)->insert(FarPtr(cpu.Slot(0)).Selector());
  cpu.ReturnFar(0);
  return 0;
}

TEST(CpuTest, FarCallChecksTheCalleeReturnsToItsOwnAddress) {
  Machine m;
  platform::Cpu& cpu = m.cpu();
  // Every call's return address is the caller's selector with a fresh offset, also once the
  // offsets have wrapped round.
  std::set<uint16_t> selectors;
  const auto keeps = cpu.Register("KeepsReturnSelectors", KeepsReturnSelectors, &selectors);
  for (uint32_t i = 0; i < 0x10002; ++i) cpu.FarCall(keeps, 0);
  EXPECT_EQ(selectors.size(), 1u);

  uint32_t first = 0;
  const auto target = cpu.Register("ReturnsToItsFirstCaller", ReturnsToItsFirstCaller, &first);
  EXPECT_EQ(cpu.FarCall(target, 0), 0u);               // to its own return address
  EXPECT_THROW(cpu.FarCall(target, 0), MachineFault);  // to an earlier call's
}

TEST(CpuTest, StackFrameGivesItsRoomBackWhenItEnds) {
  Machine m;
  const uint16_t sp = m.cpu().SP();
  {
    platform::StackFrame frame(m.cpu());
    const FarPtr local = frame.Local(6);
    EXPECT_EQ(local.Selector(), m.cpu().SS());
    EXPECT_EQ(m.cpu().SP(), sp - 8);
  }
  EXPECT_EQ(m.cpu().SP(), sp);
}

uint32_t HookA(void* log, platform::Cpu& cpu);
uint32_t HookB(void* log, platform::Cpu& cpu);

struct HookLog {
  Machine* m;
  std::string order;
  platform::FarProc savedForB;
};
uint32_t HookA(void* context, platform::Cpu& cpu) {
  static_cast<HookLog*>(context)->order += "A";
  cpu.ReturnFar(0);
  return 0;
}
uint32_t HookB(void* context, platform::Cpu& cpu) {
  auto* log = static_cast<HookLog*>(context);
  log->m->runtime().SetExitProc(log->savedForB);  // re-install the predecessor first
  log->order += "B";
  cpu.ReturnFar(0);
  return 0;
}

TEST(RuntimeTest, ExitHooksRunInReverseOrderOfInstallation) {
  Machine m;
  HookLog log{&m, "", {}};
  const int code = m.RunTask([&] {
    m.runtime().SetExitProc(m.cpu().Register("HookA", HookA, &log));
    log.savedForB = m.runtime().ExitProc();
    m.runtime().SetExitProc(m.cpu().Register("HookB", HookB, &log));
    m.runtime().Halt(7);
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(log.order, "BA");
  EXPECT_TRUE(m.runtime().ExitProc().IsNil());
}

TEST(RuntimeTest, AFaultEndsTheTaskWithoutEndingTheHost) {
  Machine m;
  int beforeReports = 0;
  const auto beforeReport = [&] { ++beforeReports; };
  EXPECT_EQ(m.RunTask([&] { m.memory().Load<uint8_t>(FarPtr()); }, beforeReport),
            Machine::kFaultExitCode);
  EXPECT_EQ(beforeReports, 1);
  EXPECT_EQ(m.RunTask([] {}, beforeReport), 0);
  EXPECT_EQ(m.RunTask([&] { m.runtime().Halt(5); }, beforeReport), 5);
  EXPECT_EQ(beforeReports, 1);  // only a fault is reported
}

}  // namespace
