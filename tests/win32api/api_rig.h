// A whole task for the API layer: the machine with a temporary folder mapped as C: (current, at
// its root) and a second as D:, no other drive, the relay trace and a scripted message box; the
// DOS services observed, and the bridge and API layer, ready to be started as the program starts
// them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge.h"
#include "machine/machine.h"
#include "platform/dos16.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_terminal.h"
#include "win32api/api.h"

namespace win32api_test {

// The machine's DOS services, with the calls of GetEnv16 counted and attributes scripted for
// names no host folder can hold (a volume label).
class ObservedDos final : public platform::Dos16 {
 public:
  ObservedDos(platform::Dos16& inner, const platform::Memory& memory)
      : inner_(inner), memory_(memory) {}

  struct Attributes {
    uint16_t attr;
    uint16_t status;
  };
  // GetFileAttr16 of exactly `name` gives `answer` without asking the drives.
  void Script(std::string name, Attributes answer) { scripted_[std::move(name)] = answer; }
  uint32_t getEnvCalls = 0;

  void FindFirst16(platform::FarPtr pattern, uint16_t attrMask, platform::FarPtr rec) override;
  void FindNext16(platform::FarPtr rec) override;
  uint16_t GetFileAttr16(platform::FarPtr name) override;
  void ExpandPath16(platform::FarPtr dest, platform::FarPtr name) override {
    inner_.ExpandPath16(dest, name);
  }
  platform::FarPtr GetEnv16(platform::FarPtr name) override {
    ++getEnvCalls;
    return inner_.GetEnv16(name);
  }
  void GetCurrentDir16(uint8_t drive, platform::FarPtr dest, uint8_t capacity) override {
    inner_.GetCurrentDir16(drive, dest, capacity);
  }
  void ChangeDir16(platform::FarPtr path) override { inner_.ChangeDir16(path); }
  uint16_t LastIoError16() override { return inner_.LastIoError16(); }

 private:
  platform::Dos16& inner_;
  const platform::Memory& memory_;
  std::map<std::string, Attributes> scripted_;
};

struct RigOptions {
  machine::System system = machine::System::Win98;
  // 32-bit exports the machine lacks, as "module!Name".
  std::set<std::string> missingExports;
  // The machine's environment; PATH is the host's unless given.
  std::vector<machine::environment::Variable> variables;
};

inline RigOptions On(machine::System system, std::set<std::string> missingExports = {}) {
  RigOptions options;
  options.system = system;
  options.missingExports = std::move(missingExports);
  return options;
}

class Rig {
 public:
  explicit Rig(const RigOptions& options = {});
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // InitBridge, then InitApiBindings, as the program's start-up runs them.
  void Start();

  // A zero-terminated copy of `text` in the data segment.
  platform::FarPtr Text(std::string_view text);
  // A data-segment buffer of `size` bytes, each `fill`.
  platform::FarPtr Buffer(uint32_t size, char fill = 0);
  std::string Read(platform::FarPtr p) { return m.memory().ReadString(p); }

  // The relay trace so far: one line per bridged call.
  std::string Trace();
  // Whether the 32-bit function (its export name, "GetVersionExA") was called so far.
  bool Called(std::string_view exportName);

  uint32_t HeapBlocks() { return m.heap().BlocksInUse(); }
  size_t OpenHandles() { return m.win32().handles.Count(); }

  test_support::TempFolder c{"win32api"}, d{"win32api"};
  test_support::ScriptedDialogs dialogs;
  // Closed after the machine, whose trace writes to it until it goes.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> traceFile{std::tmpfile(), std::fclose};
  std::FILE* trace = traceFile.get();
  machine::Machine m;
  ObservedDos dos;
  test_support::TestTerminal terminal;
  platform::Task task;
  bridge::Bridge bridge;
  win32api::Api api;
};

}  // namespace win32api_test
