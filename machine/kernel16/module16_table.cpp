/*
 * Keeps the 16-bit modules in a vector whose positions determine their handles, so entries are
 * appended and never removed or reordered. Load finds a module by name, raises its usage count and
 * returns the handle that ProcAddress and Free map back to the entry. ProcAddress does not look at
 * the usage count, which Free keeps at 1 or more.
 */
#include "machine/kernel16/module16_table.h"

#include <utility>

#include "machine/kernel16/names.h"

namespace machine::kernel16 {

platform::HINSTANCE16 Module16Table::Add(std::string name, std::vector<Export16> exports) {
  modules_.push_back(Module{std::move(name), std::move(exports)});
  return static_cast<platform::HINSTANCE16>(kFirstHandle + (modules_.size() - 1) * kHandleStep);
}

const Module16Table::Module* Module16Table::ByHandle(platform::HINSTANCE16 handle) const {
  // 0x0117 gives index 1; 0, an error code or a value between two steps matches no module.
  if (handle < kFirstHandle || (handle - kFirstHandle) % kHandleStep != 0) return nullptr;
  const size_t index = (handle - kFirstHandle) / kHandleStep;
  return index < modules_.size() ? &modules_[index] : nullptr;
}

Module16Table::Module* Module16Table::ByHandle(platform::HINSTANCE16 handle) {
  return const_cast<Module*>(std::as_const(*this).ByHandle(handle));
}

const Module16Table::Module* Module16Table::ByName(std::string_view name) const {
  // ".exe" goes first, then ".dll": "USER.DLL.EXE" comes down to "USER", but "USER.EXE.DLL" only
  // to "USER.EXE".
  const std::string_view base = WithoutSuffix(WithoutSuffix(name, ".exe"), ".dll");
  for (const Module& m : modules_)
    if (NamesEqual(m.name, base)) return &m;
  return nullptr;
}

platform::HINSTANCE16 Module16Table::Load(std::string_view name) {
  const Module* found = ByName(name);
  if (found == nullptr) return 0;
  // ByName returns a const pointer into the vector, and its distance from the start is the index.
  const auto index = static_cast<size_t>(found - modules_.data());
  ++modules_[index].usage;
  return static_cast<platform::HINSTANCE16>(kFirstHandle + index * kHandleStep);
}

platform::FarProc Module16Table::ProcAddress(platform::HINSTANCE16 handle,
                                             std::string_view name) const {
  const Module* module = ByHandle(handle);
  if (module == nullptr) return platform::FarProc();
  for (const Export16& e : module->exports)
    if (NamesEqual(e.name, name)) return e.address;
  return platform::FarProc();
}

void Module16Table::Free(platform::HINSTANCE16 handle) {
  Module* module = ByHandle(handle);
  // After one Load the count is 2; the first Free brings it to 1 and a second changes nothing.
  if (module != nullptr && module->usage > 1) --module->usage;
}

uint32_t Module16Table::UsageCount(std::string_view name) const {
  const Module* module = ByName(name);
  return module == nullptr ? 0 : module->usage;
}

}  // namespace machine::kernel16
