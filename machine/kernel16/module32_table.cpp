/*
 * Maps 32-bit module names and exports to made-up addresses and back by arithmetic alone. Register
 * fills two views that must agree: exportIndex, which ProcAddress searches by name, and exports_,
 * which ExportAt indexes by address. A module's position fixes its image base, so modules stay in
 * the table even when their reference count falls to 0. A module must be loaded before ProcAddress
 * or Free accepts its handle.
 */
#include "machine/kernel16/module32_table.h"

#include "machine/kernel16/names.h"
#include "platform/fault.h"

namespace machine::kernel16 {

void Module32Table::Register(const win32::ModuleDef& def) {
  // One more export would get an address in the next module's image.
  if (def.exports.size() > kMaxExports) {
    platform::RaiseFault("32-bit module " + std::string(def.name) + " has too many exports");
  }
  size_t index = IndexOf(def.name);
  if (index == kNone) {
    if (modules_.size() >= kMaxModules) {
      platform::RaiseFault("no room for 32-bit module " + std::string(def.name));
    }
    index = modules_.size();
    modules_.emplace_back();
  }
  // Taken only after emplace_back, which may move the modules and invalidate earlier references.
  Module& module = modules_[index];
  module.def = def;
  exports_[index] = def.exports;
  module.exportIndex.clear();
  // try_emplace keeps the first of two exports with the same name.
  for (uint32_t i = 0; i < def.exports.size(); ++i)
    module.exportIndex.try_emplace(def.exports[i].name, i);
}

size_t Module32Table::IndexOf(std::string_view name) const {
  const std::string_view base = WithoutSuffix(name, ".dll");
  for (size_t i = 0; i < modules_.size(); ++i)
    if (NamesEqual(modules_[i].def.name, base)) return i;
  return kNone;
}

size_t Module32Table::IndexOfHandle(uint32_t handle) const {
  if (handle < kImageBase || (handle - kImageBase) % kImageSize != 0) return kNone;
  const size_t index = (handle - kImageBase) / kImageSize;
  return index < modules_.size() ? index : kNone;
}

uint32_t Module32Table::Load(std::string_view name) {
  if (faults_.loadLibraryEx32.Hit()) return 0;
  const size_t index = IndexOf(name);
  if (index == kNone) return 0;
  ++modules_[index].references;
  return HandleOf(index);
}

uint32_t Module32Table::ProcAddress(uint32_t handle, std::string_view name) const {
  const size_t index = IndexOfHandle(handle);
  // Being registered is not enough: without a reference held, the handle counts as not loaded.
  if (index == kNone || modules_[index].references == 0) return 0;
  const Module* module = &modules_[index];
  const auto it = module->exportIndex.find(name);
  if (it == module->exportIndex.end()) return 0;
  // Entries read "module!export"; the module part ignores case, the export part must match
  // exactly, and an entry without "!" hides nothing here.
  for (const std::string& missing : faults_.missingWin32Exports) {
    const size_t bang = missing.find('!');
    if (bang != std::string::npos && missing.substr(bang + 1) == name &&
        NamesEqual(std::string_view(missing).substr(0, bang), module->def.name)) {
      return 0;
    }
  }
  // Export 2 of module 1 gets 0xB0100000 + 0x1000 + 8 = 0xB0101008, which ExportAt turns back into
  // row 2.
  return handle + kFirstExport + 4 * it->second;
}

bool Module32Table::Free(uint32_t handle) {
  const size_t index = IndexOfHandle(handle);
  if (index == kNone || modules_[index].references == 0) return false;
  --modules_[index].references;
  return true;
}

std::string_view Module32Table::ModuleNameAt(uint32_t address) const {
  if (address < kImageBase) return {};
  // The division drops the offset, so unlike IndexOfHandle this accepts an address inside an
  // image: 0xB0101008 gives index 1.
  const uint32_t index = (address - kImageBase) / kImageSize;
  return index < modules_.size() ? modules_[index].def.name : std::string_view();
}

uint32_t Module32Table::References(std::string_view name) const {
  const size_t index = IndexOf(name);
  return index == kNone ? 0 : modules_[index].references;
}

}  // namespace machine::kernel16
