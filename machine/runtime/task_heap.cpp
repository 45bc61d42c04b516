/*
 * Gives the task memory blocks backed by locked global-heap handles, remembered by selector so
 * that FreeMem can get from a pointer back to its handle.
 */
#include "machine/runtime/task_heap.h"

#include <string>

#include "platform/fault.h"

namespace machine::runtime {

platform::FarPtr GlobalTaskHeap::GetMem(uint32_t size) {
  const platform::HGLOBAL16 handle = heap_.AllocUnfailing(size);
  const platform::FarPtr block = handle == 0 ? platform::FarPtr() : heap_.LockUnfailing(handle);
  if (block.IsNil()) {
    platform::RaiseFault("heap overflow: no block of " + std::to_string(size) + " bytes");
  }
  blocks_.emplace(block.Selector(), handle);
  return block;
}

void GlobalTaskHeap::FreeMem(platform::FarPtr block, uint32_t size) {
  const auto it = blocks_.find(block.Selector());
  const auto info = it == blocks_.end() ? std::nullopt : heap_.Info(it->second);
  // Only the start of a block can be freed, and only with the size the heap records for it;
  // anything else is a fault.
  if (block.Offset() != 0 || !info || info->size != size) {
    platform::RaiseFault("invalid pointer operation: freeing a block the heap did not give");
  }
  heap_.Unlock(it->second);
  heap_.Free(it->second);
  blocks_.erase(it);
}

}  // namespace machine::runtime
