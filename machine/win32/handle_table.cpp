#include "machine/win32/handle_table.h"

#include <algorithm>

namespace machine::win32 {
namespace {

// A handle is generation << 18 | (slot + 1) << 2: a multiple of four as Windows gives them,
// never 0 and never one of the pseudo handles -1 and -2.
constexpr uint32_t kGenerationShift = 18;
constexpr uint16_t kGenerationMask = 0x3FFF;

uint32_t HandleOf(uint32_t slot, uint16_t generation) {
  return static_cast<uint32_t>(generation) << kGenerationShift | (slot + 1) << 2;
}

// The low two bits of a kernel object's handle are the caller's to tag, and ignored, as
// Windows ignores them; a GDI object's handle is taken whole.
bool IsKernelKind(HandleKind kind) {
  return kind != HandleKind::Pen && kind != HandleKind::DeviceContext;
}

}  // namespace

uint32_t HandleTable::Add(std::unique_ptr<HandleObject> object) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else if (slots_.size() < kCapacity) {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  } else {
    return 0;
  }
  slots_[slot].object = std::move(object);
  ++live_;
  return HandleOf(slot, slots_[slot].generation);
}

long HandleTable::SlotOf(uint32_t tagged) const {
  const uint32_t handle = tagged & ~3u;
  const uint32_t index = (handle >> 2 & 0xFFFF);
  if (index == 0 || index > slots_.size()) return -1;
  const Slot& slot = slots_[index - 1];
  if (slot.object == nullptr || HandleOf(index - 1, slot.generation) != handle) return -1;
  if (tagged != handle && !IsKernelKind(slot.object->Kind())) return -1;
  return static_cast<long>(index - 1);
}

HandleObject* HandleTable::Find(uint32_t handle) const {
  const long slot = SlotOf(handle);
  return slot < 0 ? nullptr : slots_[slot].object.get();
}

bool HandleTable::Close(uint32_t handle, std::initializer_list<HandleKind> kinds) {
  const long slot = SlotOf(handle);
  if (slot < 0) return false;
  Slot& s = slots_[slot];
  if (std::find(kinds.begin(), kinds.end(), s.object->Kind()) == kinds.end()) return false;
  // Take the object out first: its destructor may close further handles' resources.
  std::unique_ptr<HandleObject> object = std::move(s.object);
  s.generation = s.generation == kGenerationMask ? 1 : static_cast<uint16_t>(s.generation + 1);
  free_.push_back(static_cast<uint32_t>(slot));
  --live_;
  return true;
}

}  // namespace machine::win32
