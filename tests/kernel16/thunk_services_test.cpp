#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "platform/fault.h"

namespace {

using machine::Machine;
using machine::MachineConfig;
using machine::kernel16::Module32Table;
using machine::win32::Args;
using machine::win32::Env;
using machine::win32::Export;
using machine::win32::ModuleDef;
using platform::FarPtr;
using platform::MachineFault;

// What the last call of a test function saw.
struct Seen {
  std::vector<uint32_t> args;
  uint32_t calls = 0;
};
Seen* seen = nullptr;

uint32_t Record(Env&, Args args) {
  seen->args.clear();
  for (uint32_t i = 0; i < args.size(); ++i) seen->args.push_back(args[i]);
  ++seen->calls;
  return 0x1234;
}

constexpr Export kTestExports[] = {
    {"Record", "psi", Record},
    {"RecordNone", "", Record},
    {"RecordA", "s", Record},
};
constexpr ModuleDef kTestModule{"testmod", kTestExports};

class ThunkServicesTest : public testing::Test {
 protected:
  explicit ThunkServicesTest(MachineConfig config = {}) : m_(std::move(config)) {
    seen = &seen_;
    m_.modules32().Register(kTestModule);
  }
  ~ThunkServicesTest() override { seen = nullptr; }

  // A far call of `service` with `slots` pushed first to last; the call checks the balance.
  uint32_t CallFar(platform::FarProc service, std::initializer_list<uint32_t> slots) {
    for (const uint32_t slot : slots) m_.cpu().Push32(slot);
    return m_.cpu().FarCall(service, static_cast<uint16_t>(4 * slots.size()));
  }
  machine::kernel16::ThunkServices& services() { return m_.kernel().thunkServices(); }
  uint32_t Load(const char* name) {
    return CallFar(services().LoadLibraryEx32W(), {m_.data().Literal(name).raw, 0, 0});
  }
  uint32_t ProcAddress(uint32_t module, const char* name) {
    return CallFar(services().GetProcAddress32W(), {module, m_.data().Literal(name).raw});
  }
  uint32_t Free(uint32_t module) { return CallFar(services().FreeLibrary32W(), {module}); }

  Machine m_;
  Seen seen_;
};

TEST_F(ThunkServicesTest, ModulesAreFoundWithoutRegardToCaseAndCountReferences) {
  const uint32_t module = Load("TESTMOD");
  ASSERT_NE(module, 0u);
  EXPECT_EQ(Load("testmod.DLL"), module);
  EXPECT_EQ(Load("TestMod.dll"), module);
  EXPECT_EQ(m_.modules32().References("testmod"), 3u);
  EXPECT_EQ(Load("testmod32"), 0u);
  EXPECT_EQ(Load(".dll"), 0u);

  const uint32_t record = ProcAddress(module, "Record");
  ASSERT_NE(record, 0u);
  EXPECT_EQ(m_.modules32().ExportAt(record), &kTestExports[0]);
  EXPECT_EQ(m_.modules32().ExportAt(ProcAddress(module, "RecordA")), &kTestExports[2]);
  EXPECT_EQ(ProcAddress(module, "record"), 0u);  // export names are exact
  EXPECT_EQ(ProcAddress(module + 4, "Record"), 0u);
  // Between exports, below the first, past the last, below every image, in an image no module
  // holds, at the top of the address space.
  using Table = machine::kernel16::Module32Table;
  for (const uint32_t address :
       {record + 2, module, module + Table::kFirstExport - 4,
        record + 4 * uint32_t{std::size(kTestExports)}, 0x1000u, Table::kImageBase - 4,
        module + 200 * Table::kImageSize + 0x1000, 0xFFFFFFFCu}) {
    EXPECT_EQ(m_.modules32().ExportAt(address), nullptr) << std::hex << address;
  }

  EXPECT_EQ(Free(module), 1u);
  EXPECT_EQ(Free(module), 1u);
  EXPECT_EQ(Free(module), 1u);
  EXPECT_EQ(Free(module), 0u);  // no reference left to give back
  EXPECT_EQ(m_.modules32().References("TESTMOD"), 0u);
  EXPECT_EQ(ProcAddress(module, "Record"), 0u);  // not loaded
}

TEST_F(ThunkServicesTest, TheFaultPlanFailsLoadsAndHidesExports) {
  m_.faults().loadLibraryEx32 = machine::FailPoint::After(1, 1);
  m_.faults().missingWin32Exports = {"TestMod!RecordA"};
  const uint32_t module = Load("testmod");
  EXPECT_NE(module, 0u);
  EXPECT_EQ(Load("testmod"), 0u);
  EXPECT_EQ(m_.modules32().References("testmod"), 1u);
  EXPECT_EQ(ProcAddress(module, "RecordA"), 0u);
  EXPECT_NE(ProcAddress(module, "Record"), 0u);
}

TEST_F(ThunkServicesTest, CallProc32TranslatesTheMarkedSlotsAndRemovesThemAll) {
  const uint32_t record = ProcAddress(Load("testmod"), "Record");
  const FarPtr buffer = m_.space().AllocateSegment(16, platform::SegmentKind::Data);
  const FarPtr text = m_.data().Literal("hello");
  const uint16_t sp = m_.cpu().SP();
  // Record(p, s, i): bit 2 marks the first argument, bit 1 the second; the third carries the
  // bits of a far pointer but is not marked.
  EXPECT_EQ(CallFar(services().CallProc32W(), {buffer.raw, text.raw, buffer.raw, record, 0b110, 3}),
            0x1234u);
  EXPECT_EQ(m_.cpu().SP(), sp);
  EXPECT_EQ(seen_.args, (std::vector<uint32_t>{m_.memory().Translate(buffer, 16),
                                               m_.memory().Translate(text, 6), buffer.raw}));

  CallFar(services().CallProc32W(), {0, 0, 7, record, 0b110, 3});  // nil stays 0
  EXPECT_EQ(seen_.args, (std::vector<uint32_t>{0, 0, 7}));

  const uint32_t none = ProcAddress(Load("testmod"), "RecordNone");
  CallFar(services().CallProc32W(), {none, 0, 0});
  EXPECT_TRUE(seen_.args.empty());
  EXPECT_EQ(seen_.calls, 3u);
}

TEST_F(ThunkServicesTest, CallProc32FaultsOnWhatNoSystemCouldCall) {
  const uint32_t record = ProcAddress(Load("testmod"), "Record");
  const FarPtr bad(0x1234, 0);
  struct Case {
    const char* what;
    std::vector<uint32_t> slots;
  };
  const Case cases[] = {
      {"a marked slot that is no far pointer", {bad.raw, 0, 0, record, 0b100, 3}},
      {"an address that holds no procedure", {record + 0x100000, 0, 0}},
      {"a count the procedure does not take", {0, 0, record, 0, 2}},
  };
  for (const Case& c : cases) {
    Machine m;
    m.modules32().Register(kTestModule);
    m.modules32().Load("testmod");
    for (const uint32_t slot : c.slots) m.cpu().Push32(slot);
    const platform::FarProc callProc = m.kernel().thunkServices().CallProc32W();
    EXPECT_THROW(m.cpu().FarCall(callProc, static_cast<uint16_t>(4 * c.slots.size())), MachineFault)
        << c.what;
  }
  EXPECT_EQ(seen_.calls, 0u);
}

// The trace's stream, made before the machine that writes to it.
struct TraceStream {
  ~TraceStream() {
    std::fclose(file);
    std::free(text);
  }
  std::string Text() {
    std::fflush(file);
    return std::string(text, size);
  }
  char* text = nullptr;
  size_t size = 0;
  std::FILE* file = open_memstream(&text, &size);
};

class RelayTraceTest : private TraceStream, public ThunkServicesTest {
 protected:
  static MachineConfig Traced(std::FILE* file) {
    MachineConfig config;
    config.traceFile = file;
    return config;
  }
  RelayTraceTest() : ThunkServicesTest(Traced(TraceStream::file)) {}
  std::string Trace() {
    services().FlushTrace();
    return Text();
  }
};

TEST_F(RelayTraceTest, OneLinePerCallWithArgumentsAsPushedAndTranslatedAndTheResult) {
  const uint32_t record = ProcAddress(Load("testmod"), "Record");
  const FarPtr text = m_.data().Literal("C:\\\"x\"\n");
  const std::string longText(100, 'L');
  const FarPtr longer = m_.data().Literal(longText);
  CallFar(services().CallProc32W(), {text.raw, longer.raw, 0xABCD, record, 0b110, 3});
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "relay: testmod!Record(0x%08X -> 0x%08X, 0x%08X -> 0x%08X \"%s\"..., "
                "0x0000ABCD) = 0x00001234\n",
                text.raw, m_.memory().Translate(text, 1), longer.raw,
                m_.memory().Translate(longer, 1), std::string(64, 'L').c_str());
  EXPECT_EQ(Trace(), expected);
  // The 's' slot not marked is shown as the string at that linear address, when there is one.
  const uint32_t recordA = ProcAddress(Load("testmod"), "RecordA");
  CallFar(services().CallProc32W(), {m_.memory().Translate(text, 1), recordA, 0, 1});
  EXPECT_NE(Trace().find("testmod!RecordA(0x"), std::string::npos);
  EXPECT_NE(Trace().find(" \"C:\\\\\\\"x\\\"\\x0A\") = 0x00001234\n"), std::string::npos);
  CallFar(services().CallProc32W(), {0x00000042, recordA, 0, 1});
  EXPECT_NE(Trace().find("(0x00000042 <unreadable>)"), std::string::npos);
}

// Started while the program runs (the desktop's Relay trace item): the address the program
// holds for CALLPROC32W traces from the next call on.
class LaterTraceTest : private TraceStream, public ThunkServicesTest {
 protected:
  using TraceStream::file;
  using TraceStream::Text;
};

TEST_F(LaterTraceTest, TracesTheCallsAfterItThroughTheSameAddress) {
  const uint32_t recordNone = ProcAddress(Load("testmod"), "RecordNone");
  const platform::FarProc callProc = services().CallProc32W();
  CallFar(callProc, {recordNone, 0, 0});
  ASSERT_TRUE(services().StartTrace(file));
  EXPECT_FALSE(services().StartTrace(file)) << "one trace at a time";
  EXPECT_EQ(services().CallProc32W().raw, callProc.raw);
  CallFar(callProc, {recordNone, 0, 0});
  services().FlushTrace();
  EXPECT_EQ(Text(), "relay: testmod!RecordNone() = 0x00001234\n");
  EXPECT_EQ(seen_.calls, 2u);
}

}  // namespace
