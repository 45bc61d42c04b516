// The task's processor state as far as the program needs it: the 16-bit stack (SS:SP, 32-bit
// slots pushed and popped as memory) and far calls through code addresses that map to host
// procedures.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/far_ptr.h"
#include "platform/memory.h"

namespace platform {

class Cpu;

// A host procedure behind a far code address. It finds its arguments on the stack (the return
// address at slot 0) and leaves through Cpu::ReturnFar as its last action, removing them.
using HostProc = uint32_t (*)(void* context, Cpu& cpu);

class Cpu {
 public:
  // The stack segment `ss` is usable between offsets `stackBottom` and kStackTop; SP starts at
  // kStackTop.
  static constexpr uint32_t kStackTop = 0xFFF0;
  Cpu(Memory& memory, uint16_t ss, uint16_t stackBottom, uint16_t codeSelector,
      uint16_t callerSelector);
  Cpu(const Cpu&) = delete;
  Cpu& operator=(const Cpu&) = delete;

  Memory& memory() const { return memory_; }

  // --- the stack -----------------------------------------------------------------------------
  uint16_t SS() const { return ss_; }
  uint16_t SP() const { return static_cast<uint16_t>(sp_); }
  void SetSP(uint16_t sp) {
    if (sp < stackBottom_) Fault("stack overflow", sp);
    sp_ = sp;
  }
  void Push32(uint32_t value) {
    const uint32_t sp = sp_;
    if (sp < stackBottom_ + 4u) Fault("stack overflow", sp);
    std::memcpy(stack_ + sp - 4, &value, 4);
    sp_ = sp - 4;  // after the store into the stack, so that a next push need not reload it
  }
  // Pushes 32-bit `values` first to last, as as many Push32 calls would, with one check of the
  // room for them.
  template <class... Values>
  void PushSlots(Values... values) {
    static_assert((std::is_same_v<Values, uint32_t> && ...), "32-bit slots");
    constexpr uint32_t kBytes = 4 * sizeof...(Values);
    const uint32_t sp = sp_;
    if (sp < stackBottom_ + kBytes) Fault("stack overflow", sp);
    uint8_t* slot = stack_ + sp;
    ((slot -= 4, std::memcpy(slot, &values, 4)), ...);
    sp_ = sp - kBytes;
  }
  uint32_t Pop32() {
    const uint32_t value = Slot(0);
    sp_ += 4;
    return value;
  }
  // Slot k is the 32-bit value at SS:SP + 4k; k may be negative (the free stack below SP).
  uint32_t Slot(int k) const {
    uint32_t value;
    std::memcpy(&value, stack_ + SlotOffset(k), 4);
    return value;
  }
  void SetSlot(int k, uint32_t value) { std::memcpy(stack_ + SlotOffset(k), &value, 4); }
  FarPtr SlotAddress(int k) const { return FarPtr(ss_, static_cast<uint16_t>(SlotOffset(k))); }
  // Removes `bytes` from the top of the stack.
  void Drop(uint32_t bytes) {
    if (sp_ + bytes > kStackTop) Fault("stack underflow", sp_ + bytes);
    sp_ += bytes;
  }

  // --- code ----------------------------------------------------------------------------------
  FarProc Register(std::string name, HostProc proc, void* context);
  // The name a code address was registered with; empty for an address that holds no code.
  std::string_view NameOf(FarProc address) const;
  bool IsCode(FarProc address) const { return EntryIndex(address) < code_.size(); }

  // Far call: pushes a return address, runs the target, and checks that the target returned to
  // that address and removed exactly `argBytes` of arguments.
  uint32_t FarCall(FarProc target, uint16_t argBytes) {
    const CodeEntry& entry = Entry(target);
    const uint32_t expectedSp = sp_ + argBytes;
    const FarPtr token(callerSelector_, static_cast<uint16_t>(++callSerial_));
    Push32(token.raw);
    const uint32_t result = entry.proc(entry.context, *this);
    if (returnedTo_ != token || sp_ != expectedSp) Unbalanced(target, token, expectedSp);
    return result;
  }
  // A jump: runs the target with the stack as it is; the target returns to whatever return
  // address it finds.
  uint32_t Jump(FarProc target) {
    const CodeEntry& entry = Entry(target);
    return entry.proc(entry.context, *this);
  }
  // The callee's far return: pops the return address, then removes `argBytes` of arguments.
  void ReturnFar(uint32_t argBytes) {
    const uint32_t sp = sp_;
    const uint64_t end = uint64_t{sp} + 4 + argBytes;
    if (sp < stackBottom_ || end > kStackTop) Fault("stack underflow", static_cast<uint32_t>(end));
    uint32_t address;
    std::memcpy(&address, stack_ + sp, 4);
    sp_ = static_cast<uint32_t>(end);
    returnedTo_ = FarPtr(address);
  }
  // The callee's return to an address it already took off the stack.
  void ReturnTo(FarPtr address) { returnedTo_ = address; }

 private:
  struct CodeEntry {
    HostProc proc;
    void* context;
  };

  uint32_t SlotOffset(int k) const {
    const int64_t offset = static_cast<int64_t>(sp_) + 4 * static_cast<int64_t>(k);
    if (offset < stackBottom_ || offset > kStackTop - 4)
      Fault("stack slot out of the segment", sp_);
    return static_cast<uint32_t>(offset);
  }
  size_t EntryIndex(FarProc address) const {
    if (address.Selector() != codeSelector_ || address.Offset() == 0) return SIZE_MAX;
    return address.Offset() - 1u;
  }
  const CodeEntry& Entry(FarProc target) const {
    const size_t index = EntryIndex(target);
    if (index >= code_.size()) NoCode(target);
    return code_[index];
  }
  [[noreturn]] void Fault(const char* what, uint32_t sp) const;
  [[noreturn]] void NoCode(FarProc target) const;
  [[noreturn]] void Unbalanced(FarProc target, FarPtr token, uint32_t expectedSp) const;

  Memory& memory_;
  uint8_t* stack_;  // host address of offset 0 of the stack segment
  uint16_t ss_;
  uint32_t stackBottom_;
  uint32_t sp_ = kStackTop;
  uint16_t codeSelector_;
  uint16_t callerSelector_;
  uint32_t callSerial_ = 0;
  FarPtr returnedTo_;
  std::vector<CodeEntry> code_;
  std::vector<std::string> names_;  // apart from code_, which far calls index
};

}  // namespace platform
