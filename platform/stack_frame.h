// Locals that cross the boundary live in the task's stack frame: a StackFrame takes room below
// SP for them and gives it back when it ends, also when a halt unwinds through it.
#pragma once

#include <cstdint>

#include "platform/cpu.h"

namespace platform {

class StackFrame {
 public:
  explicit StackFrame(Cpu& cpu) : cpu_(cpu), savedSp_(cpu.SP()) {}
  ~StackFrame() { cpu_.SetSP(savedSp_); }
  StackFrame(const StackFrame&) = delete;
  StackFrame& operator=(const StackFrame&) = delete;

  // A zero-filled local of `size` bytes, 4-aligned.
  FarPtr Local(uint16_t size) {
    const uint32_t rounded = (size + 3u) & ~3u;
    cpu_.SetSP(static_cast<uint16_t>(cpu_.SP() - rounded));
    const FarPtr p(cpu_.SS(), cpu_.SP());
    cpu_.memory().Fill(p, 0, size);
    return p;
  }

 private:
  Cpu& cpu_;
  uint16_t savedSp_;
};

}  // namespace platform
