// KERNEL's global heap: movable blocks, each its own segment, with lock counts. A re-allocation
// always moves the block to a new selector, so a far pointer kept across it faults instead of
// silently reading freed memory.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "machine/fault_plan.h"
#include "machine/memory/address_space.h"
#include "platform/far_ptr.h"

namespace machine::kernel16 {

using platform::FarPtr;
using platform::HGLOBAL16;

class GlobalHeap {
 public:
  // Block handles are 0x8002, 0x8006, ...: never 0, and never a selector.
  static constexpr uint32_t kFirstHandle = 0x8002;

  static constexpr uint32_t kDefaultCapacity = 16u << 20;
  static constexpr uint32_t kMaxBlock = 0x10000;

  GlobalHeap(memory::AddressSpace& space, FaultPlan& faults, uint32_t capacity = kDefaultCapacity)
      : space_(space), faults_(faults), capacity_(capacity) {}
  GlobalHeap(const GlobalHeap&) = delete;
  GlobalHeap& operator=(const GlobalHeap&) = delete;

  // The KERNEL calls, subject to the fault plan.
  HGLOBAL16 Alloc(uint16_t flags, uint32_t size);
  HGLOBAL16 ReAlloc(HGLOBAL16 block, uint32_t size, uint16_t flags);
  FarPtr Lock(HGLOBAL16 block);
  bool Unlock(HGLOBAL16 block);
  HGLOBAL16 Free(HGLOBAL16 block);

  // The runtime's own use of the heap, which injected KERNEL faults do not touch.
  HGLOBAL16 AllocUnfailing(uint32_t size) { return Allocate(size); }
  FarPtr LockUnfailing(HGLOBAL16 block);

  struct BlockInfo {
    uint32_t size;
    uint32_t lockCount;
    uint16_t selector;
  };
  std::optional<BlockInfo> Info(HGLOBAL16 block) const;
  uint32_t BlockCount() const { return blockCount_; }

 private:
  struct Block {
    bool used = false;
    uint16_t selector = 0;
    uint32_t size = 0;
    uint32_t lockCount = 0;
  };

  HGLOBAL16 Allocate(uint32_t size);
  Block* Find(HGLOBAL16 block);
  const Block* Find(HGLOBAL16 block) const;
  static HGLOBAL16 HandleOf(size_t index) {
    return static_cast<HGLOBAL16>(kFirstHandle + index * 4);
  }

  memory::AddressSpace& space_;
  FaultPlan& faults_;
  uint32_t capacity_;
  std::vector<Block> blocks_;
  uint32_t blockCount_ = 0;
  uint32_t bytesInUse_ = 0;
};

}  // namespace machine::kernel16
