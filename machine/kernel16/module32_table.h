// The machine's 32-bit modules as the generic-thunk services see them: each a ModuleDef with a
// reference count, found by name without regard to case. A module handle is the module's image
// base and a procedure address lies in its image, above the machine's linear memory, where no
// data ever lives; both map straight back to their module and export.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "machine/fault_plan.h"
#include "machine/win32/export_table.h"

namespace machine::kernel16 {

class Module32Table {
 public:
  static constexpr uint32_t kImageBase = 0xB0000000;
  static constexpr uint32_t kImageSize = 0x00100000;
  static constexpr uint32_t kMaxModules = 256;
  static constexpr uint32_t kFirstExport = 0x1000;  // offset of export 0 in its image
  static constexpr uint32_t kMaxExports = (kImageSize - kFirstExport) / 4;
  // Images of kImageSize from kImageBase up, wrapping at 4 GiB: every 32-bit address lies in one.
  static constexpr uint32_t kImageSlots = uint32_t{1} << (32 - std::countr_zero(kImageSize));
  static_assert(kMaxModules <= kImageSlots && std::has_single_bit(kImageSize));
  static_assert(kMaxExports < (uint32_t{1} << 30), "a rotated unaligned slot exceeds them all");

  explicit Module32Table(FaultPlan& faults) : faults_(faults) {}
  Module32Table(const Module32Table&) = delete;
  Module32Table& operator=(const Module32Table&) = delete;

  // Adds a module; one of the same name is replaced, keeping its handle and references.
  void Register(const win32::ModuleDef& module);
  // The context every 32-bit function is called with.
  void SetEnv(win32::Env& env) { env_ = &env; }
  win32::Env* Env() const { return env_; }

  // LOADLIBRARYEX32W: takes a reference; "user32" and "USER32.DLL" name the same module.
  // 0 when no module has the name or the fault plan fails the load.
  uint32_t Load(std::string_view name);
  // GETPROCADDRESS32W: the export's address (names compared exactly), 0 when the module is not
  // loaded, has no such export, or the fault plan hides it.
  uint32_t ProcAddress(uint32_t module, std::string_view name) const;
  // FREELIBRARY32W: gives back one reference; false when the handle holds none.
  bool Free(uint32_t module);

  // The export at a procedure address; nullptr when none is there.
  const win32::Export* ExportAt(uint32_t procAddress) const {
    const uint32_t offset = procAddress - kImageBase;
    // Every offset names one of the kImageSlots images (those past the modules hold no
    // exports); below the first export the slot wraps past every export, and rotating it makes
    // one that is not a multiple of 4 larger than any export count too.
    const std::span<const win32::Export> exports = exports_[offset / kImageSize];
    const uint32_t slot = std::rotr(offset % kImageSize - kFirstExport, 2);
    if (slot >= exports.size()) return nullptr;
    const win32::Export* row = &exports[slot];
    if (row == nullptr) __builtin_unreachable();  // a row never is; lets a caller's test fold
    return row;
  }
  // The name of the module whose image holds `address`; empty when none.
  std::string_view ModuleNameAt(uint32_t address) const;

  // Inspection: references held on the module of that name (0 when unknown).
  uint32_t References(std::string_view name) const;

 private:
  struct Module {
    win32::ModuleDef def;
    uint32_t references = 0;
    std::unordered_map<std::string_view, uint32_t> exportIndex;
  };

  static constexpr size_t kNone = SIZE_MAX;
  size_t IndexOf(std::string_view name) const;
  size_t IndexOfHandle(uint32_t handle) const;
  static uint32_t HandleOf(size_t index) {
    return kImageBase + static_cast<uint32_t>(index) * kImageSize;
  }

  FaultPlan& faults_;
  win32::Env* env_ = nullptr;
  std::vector<Module> modules_;
  // Each module's exports by its index, empty past the last module: what a call looks up.
  std::array<std::span<const win32::Export>, kImageSlots> exports_{};
};

}  // namespace machine::kernel16
