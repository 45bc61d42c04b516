/*
 * Hands out 16-bit handles for memory blocks that each own one segment of the address space. A
 * handle encodes a slot's position in blocks_, so callers keep it while ReAlloc swaps the segment
 * beneath it; a freed slot, and with it its handle, is reused. Find turns a handle back into its
 * slot and screens out stale or malformed ones for the other operations. The two counters change
 * only after a segment has been obtained or released, so a refused request leaves them untouched.
 */
#include "machine/kernel16/global_heap.h"

#include <algorithm>
#include <utility>

#include "platform/kernel16.h"
#include "platform/memory.h"

namespace machine::kernel16 {

namespace {
// Handles must fit in 16 bits: (0x10000 - 0x8002) / 4 gives 8191 slots, the last with handle
// 0xFFFA.
constexpr size_t kMaxBlocks = (0x10000 - GlobalHeap::kFirstHandle) / 4;
}

GlobalHeap::Block* GlobalHeap::Find(HGLOBAL16 block) {
  return const_cast<Block*>(std::as_const(*this).Find(block));
}

const GlobalHeap::Block* GlobalHeap::Find(HGLOBAL16 block) const {
  // 0x8006 gives index 1, while 0x8004 falls between two handles and is refused.
  if (block < kFirstHandle || (block - kFirstHandle) % 4 != 0) return nullptr;
  const size_t index = (block - kFirstHandle) / 4;
  return index < blocks_.size() && blocks_[index].used ? &blocks_[index] : nullptr;
}

HGLOBAL16 GlobalHeap::Allocate(uint32_t size) {
  if (size == 0 || size > kMaxBlock || bytesInUse_ + size > capacity_) return 0;
  auto slot = std::find_if(blocks_.begin(), blocks_.end(), [](const Block& b) { return !b.used; });
  if (slot == blocks_.end()) {
    if (blocks_.size() >= kMaxBlocks) return 0;
    slot = blocks_.insert(blocks_.end(), Block{});
  }
  const FarPtr segment = space_.AllocateSegment(size, platform::SegmentKind::Data);
  // A slot appended above stays unused when this fails, and the next allocation picks it up.
  if (segment.IsNil()) return 0;
  *slot = Block{true, segment.Selector(), size, 0};
  ++blockCount_;
  bytesInUse_ += size;
  return HandleOf(static_cast<size_t>(slot - blocks_.begin()));
}

HGLOBAL16 GlobalHeap::Alloc(uint16_t, uint32_t size) {
  if (faults_.globalAlloc.Hit()) return 0;
  // New segments are mapped zero-filled, so GMEM_ZEROINIT holds for every block.
  return Allocate(size);
}

HGLOBAL16 GlobalHeap::ReAlloc(HGLOBAL16 handle, uint32_t size, uint16_t flags) {
  if (faults_.globalReAlloc.Hit()) return 0;
  Block* block = Find(handle);
  if (block == nullptr || size == 0 || size > kMaxBlock) return 0;
  // A locked block moves only with GMEM_MOVEABLE, and its lock count then survives the move.
  if (block->lockCount > 0 && (flags & platform::GMEM_MOVEABLE) == 0) return 0;
  if (bytesInUse_ - block->size + size > capacity_) return 0;
  const FarPtr moved = space_.AllocateSegment(size, platform::SegmentKind::Data);
  if (moved.IsNil()) return 0;
  platform::Memory& memory = space_.View();
  const uint32_t keep = std::min(size, block->size);
  // The copy must precede FreeSegment. Shrinking from 300 to 100 bytes and growing from 100 to 300
  // both copy 100.
  memory.Write(moved, memory.HostPointer(space_.DescriptorOf(block->selector).base), keep);
  space_.FreeSegment(block->selector);
  bytesInUse_ = bytesInUse_ - block->size + size;
  block->selector = moved.Selector();
  block->size = size;
  return handle;
}

FarPtr GlobalHeap::Lock(HGLOBAL16 handle) {
  if (faults_.globalLock.Hit()) return FarPtr();
  return LockUnfailing(handle);
}

FarPtr GlobalHeap::LockUnfailing(HGLOBAL16 handle) {
  Block* block = Find(handle);
  if (block == nullptr) return FarPtr();
  ++block->lockCount;
  return FarPtr(block->selector, 0);
}

bool GlobalHeap::Unlock(HGLOBAL16 handle) {
  Block* block = Find(handle);
  if (block == nullptr || block->lockCount == 0) return false;
  // With two locks held, the first call returns true and the second false.
  return --block->lockCount > 0;
}

HGLOBAL16 GlobalHeap::Free(HGLOBAL16 handle) {
  Block* block = Find(handle);
  if (block == nullptr || block->lockCount > 0) return handle;
  space_.FreeSegment(block->selector);
  bytesInUse_ -= block->size;
  --blockCount_;
  *block = Block{};
  return 0;
}

std::optional<GlobalHeap::BlockInfo> GlobalHeap::Info(HGLOBAL16 handle) const {
  const Block* block = Find(handle);
  if (block == nullptr) return std::nullopt;
  return BlockInfo{block->size, block->lockCount, block->selector};
}

}  // namespace machine::kernel16
