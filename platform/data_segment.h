// The task's data segment: the program's module variables, zero at load, and its literals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/memory.h"

namespace platform {

class DataSegment {
 public:
  DataSegment(Memory& memory, uint16_t selector, uint32_t size)
      : memory_(memory), selector_(selector), size_(size) {}
  DataSegment(const DataSegment&) = delete;
  DataSegment& operator=(const DataSegment&) = delete;

  // Room for a module variable of `size` bytes, zero-filled; faults when the segment is full.
  FarPtr Reserve(uint32_t size, uint32_t align = 4);
  // A zero-terminated copy of `text`; equal literals share one copy.
  FarPtr Literal(std::string_view text);

  uint16_t Selector() const { return selector_; }

 private:
  Memory& memory_;
  uint16_t selector_;
  uint32_t size_;
  uint32_t used_ = 16;  // offset 0 stays unused, so no variable is at a nil-looking address
  std::unordered_map<std::string, FarPtr> literals_;
};

}  // namespace platform
