// A whole task for the API layer: a temporary folder mapped as C: (current, at its root), a
// second as D: and the host's root as Z:, the DOS services and the 32-bit modules over them, the
// relay trace, a scripted message box, and the bridge and API layer, ready to be started as the
// program starts them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge.h"
#include "machine/dos/dos_services.h"
#include "machine/environment/environment.h"
#include "machine/environment/environment_block.h"
#include "machine/hostfs/file_system.h"
#include "machine/kernel16/dialog_host.h"
#include "machine/machine.h"
#include "machine/win32/env.h"
#include "platform/dos16.h"
#include "platform/terminal.h"
#include "platform/user16.h"
#include "win32api/api.h"

namespace win32api_test {

// A folder under the host's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return root_; }
  // Creates parents as needed; each returns the host path.
  std::string File(std::string_view relative, std::string_view contents = "");
  std::string Folder(std::string_view relative);

 private:
  std::filesystem::path root_;
};

// Answers every message box with `answer` and keeps what was asked.
class ScriptedDialogs final : public machine::kernel16::DialogHost {
 public:
  struct Question {
    std::string text, caption;
    uint16_t style;
  };
  int16_t AskMessageBox(std::string_view text, std::string_view caption, uint16_t style) override {
    asked.push_back({std::string(text), std::string(caption), style});
    return answer;
  }

  int16_t answer = platform::IDYES;
  std::vector<Question> asked;
};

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

class NoTerminal final : public platform::Terminal {
 public:
  void InitTerminal() override {}
  void Write(std::string_view) override {}
  std::string ReadLine(size_t) override { return {}; }
  [[noreturn]] void CloseTerminal() override { throw platform::TaskEnded{0}; }
};

class NoWindows final : public machine::win32::WindowAccess {
 public:
  bool IsWindow32(uint32_t) const override { return false; }
  uint32_t Capture32() const override { return 0; }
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
  std::string Trace() const;
  // Whether the 32-bit function (its export name, "GetVersionExA") was called so far.
  bool Called(std::string_view exportName) const;

  uint32_t HeapBlocks() { return m.heap().BlocksInUse(); }
  size_t OpenHandles() const { return env32.handles.Count(); }

  TempFolder c, d;
  ScriptedDialogs dialogs;
  std::FILE* trace;
  machine::Machine m;
  machine::hostfs::FileSystem files;
  machine::environment::Environment environment;
  machine::environment::EnvironmentBlock block;
  machine::dos::DosServices machineDos;
  ObservedDos dos;
  NoWindows windows;
  machine::win32::Env env32;
  NoTerminal terminal;
  platform::Task task;
  bridge::Bridge bridge;
  win32api::Api api;
};

}  // namespace win32api_test
