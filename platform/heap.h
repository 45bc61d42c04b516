// The task heap: working buffers taken for one call and released before it returns.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"

namespace platform {

class TaskHeap {
 public:
  virtual ~TaskHeap() = default;
  // A block of `size` bytes (1 to 65535), zero-filled; a heap that cannot give it ends the task
  // with a fault, as the runtime's heap overflow does.
  virtual FarPtr GetMem(uint32_t size) = 0;
  virtual void FreeMem(FarPtr block, uint32_t size) = 0;
  // Blocks taken and not released; tests compare it before and after an operation.
  virtual uint32_t BlocksInUse() const = 0;
};

// One block for the length of a scope.
class HeapBlock {
 public:
  HeapBlock(TaskHeap& heap, uint32_t size) : heap_(heap), size_(size), ptr_(heap.GetMem(size)) {}
  ~HeapBlock() { heap_.FreeMem(ptr_, size_); }
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;

  FarPtr Ptr() const { return ptr_; }
  uint32_t Size() const { return size_; }

 private:
  TaskHeap& heap_;
  uint32_t size_;
  FarPtr ptr_;
};

}  // namespace platform
