// A machine with its own 32-bit modules and small test modules beside them, a bridge over it,
// and spies on the KERNEL and USER calls the bridge makes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "machine/machine.h"
#include "tests/support/scripted_dialogs.h"

namespace bridge_test {

using platform::FarProc;
using platform::FarPtr;

// What the test functions saw; one per test, reset by the fixture.
struct Seen {
  std::vector<uint32_t> args;
  uint32_t calls = 0;
};
extern Seen* seen;

inline constexpr uint32_t kResult = 0x600DF00D;

// Delegates to the machine's KERNEL, counting LoadLibrary and GlobalAlloc and logging what the
// bridge asks of GETPROCADDRESS32W and FREELIBRARY32W.
class SpyKernel final : public platform::Kernel16 {
 public:
  explicit SpyKernel(machine::Machine& m);

  platform::HINSTANCE16 LoadLibrary(FarPtr name) override {
    ++loadLibraryCalls;
    return inner_.LoadLibrary(name);
  }
  FarProc GetProcAddress(platform::HINSTANCE16 module, FarPtr name) override;
  void FreeLibrary(platform::HINSTANCE16 module) override { inner_.FreeLibrary(module); }
  platform::HGLOBAL16 GlobalAlloc(uint16_t flags, uint32_t size) override {
    ++globalAllocCalls;
    return inner_.GlobalAlloc(flags, size);
  }
  platform::HGLOBAL16 GlobalReAlloc(platform::HGLOBAL16 b, uint32_t size, uint16_t f) override {
    return inner_.GlobalReAlloc(b, size, f);
  }
  FarPtr GlobalLock(platform::HGLOBAL16 block) override { return inner_.GlobalLock(block); }
  bool GlobalUnlock(platform::HGLOBAL16 block) override { return inner_.GlobalUnlock(block); }
  platform::HGLOBAL16 GlobalFree(platform::HGLOBAL16 block) override {
    ++globalFreeCalls;
    return inner_.GlobalFree(block);
  }
  int16_t lstrlen(FarPtr text) override { return inner_.lstrlen(text); }
  uint32_t GetWinFlags() override { return inner_.GetWinFlags(); }
  uint16_t WinExec(FarPtr line, uint16_t show) override { return inner_.WinExec(line, show); }

  uint32_t loadLibraryCalls = 0, globalAllocCalls = 0, globalFreeCalls = 0;
  std::vector<std::string> lookups;  // names given to GETPROCADDRESS32W
  std::vector<std::string> freed;    // modules given to FREELIBRARY32W

 private:
  static uint32_t SpyGetProcAddress(void* self, platform::Cpu& cpu);
  static uint32_t SpyFreeLibrary(void* self, platform::Cpu& cpu);

  machine::Machine& m_;
  platform::Kernel16& inner_;
  FarProc getProcAddress_, freeLibrary_;
  FarProc realGetProcAddress_, realFreeLibrary_;
};

// Delegates to the machine's USER, counting IsWindow.
class SpyUser final : public platform::User16 {
 public:
  explicit SpyUser(platform::User16& inner) : inner_(inner) {}
  bool IsWindow(platform::HWND16 window) override {
    ++isWindowCalls;
    return inner_.IsWindow(window);
  }
  platform::HWND16 SetCapture(platform::HWND16 w) override { return inner_.SetCapture(w); }
  void ReleaseCapture() override { inner_.ReleaseCapture(); }
  int16_t MessageBox(platform::HWND16 o, FarPtr t, FarPtr c, uint16_t s) override {
    return inner_.MessageBox(o, t, c, s);
  }
  int16_t wvsprintf(FarPtr d, FarPtr f, FarPtr a) override { return inner_.wvsprintf(d, f, a); }

  uint32_t isWindowCalls = 0;

 private:
  platform::User16& inner_;
};

machine::MachineConfig Config(machine::System system = machine::kDefaultSystem,
                              machine::FaultPlan faults = {});

class BridgeTest : public testing::Test {
 protected:
  explicit BridgeTest(machine::MachineConfig config = Config());
  ~BridgeTest() override;

  FarPtr Text(std::string_view text) { return m_.data().Literal(text); }
  bridge::ProcId Bind(std::string_view name, std::string_view module, std::string_view templ) {
    return bridge_.BindProc32(Text(name), Text(module), Text(templ));
  }
  bridge::ProcEntry EntryOf(bridge::ProcId id) {
    return m_.memory().Load<bridge::ProcEntry>(bridge_.ProcEntries + static_cast<uint32_t>(id) *
                                                                         sizeof(bridge::ProcEntry));
  }
  // The export a binding's procedure address names.
  std::string_view BoundName(bridge::ProcId id) {
    const machine::win32::Export* e = m_.modules32().ExportAt(EntryOf(id).ProcAddress32);
    return e == nullptr ? std::string_view() : e->name;
  }
  // A far call through a typed entry pointed at Call32; the call checks the stack's balance.
  template <class... Args>
  uint32_t Call(bridge::ProcId id, Args... args) {
    const bridge::TypedEntry<Args...> entry{bridge_.Call32Address()};
    return entry(m_.cpu(), args..., id);
  }
  // A data block in task memory, like a record the program passes.
  FarPtr Block(uint32_t size) {
    return m_.space().AllocateSegment(size, platform::SegmentKind::Data);
  }
  uint32_t Linear(FarPtr p) { return m_.memory().Translate(p, 0); }

  test_support::ScriptedDialogs dialogs_;
  Seen seen_;
  machine::Machine m_;
  SpyKernel kernel_;
  SpyUser user_;
  bridge::Bridge bridge_;
};

}  // namespace bridge_test
