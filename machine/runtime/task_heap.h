// The task heap: one global-heap block per request, locked for its whole life.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "machine/kernel16/global_heap.h"
#include "platform/heap.h"

namespace machine::runtime {

class GlobalTaskHeap final : public platform::TaskHeap {
 public:
  explicit GlobalTaskHeap(kernel16::GlobalHeap& heap) : heap_(heap) {}

  platform::FarPtr GetMem(uint32_t size) override;
  void FreeMem(platform::FarPtr block, uint32_t size) override;
  uint32_t BlocksInUse() const override { return static_cast<uint32_t>(blocks_.size()); }

 private:
  kernel16::GlobalHeap& heap_;
  std::unordered_map<uint16_t, platform::HGLOBAL16> blocks_;  // selector -> handle
};

}  // namespace machine::runtime
