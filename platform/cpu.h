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
    if (sp > kStackTop) Fault("stack underflow", sp);
    sp_ = sp;
  }
  void Push32(uint32_t value) {
    const uint32_t sp = sp_;
    if (Below(sp, 4)) Fault("stack overflow", sp);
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
    if (Below(sp, kBytes)) Fault("stack overflow", sp);
    uint8_t* slot = stack_ + sp;
    // Apart: the callee reads the slots one by one.
    ((slot -= 4, StoreWordApart(slot, values)), ...);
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
  // Slots first .. first + count - 1 (at or above SP) as one run, checked once to lie in the
  // stack segment; for code that works on several slots of one block in a row.
  Words SlotWords(uint32_t first, uint32_t count) const {
    const uint64_t start = uint64_t{sp_} + 4 * uint64_t{first};
    if (start + 4 * uint64_t{count} > kStackTop) Fault("stack slot out of the segment", sp_);
    return Words(stack_ + start, count);
  }
  // Moves SP `slots` slots lower, leaving them as they are, and gives them with the `above` slots
  // that were on top before as one run, checked once.
  Words Reserve(uint32_t slots, uint32_t above) {
    const uint32_t sp = sp_, bytes = 4 * slots;
    if (Below(sp, bytes)) Fault("stack overflow", sp);
    if (sp + 4 * above > kStackTop) Fault("stack slot out of the segment", sp);
    sp_ = sp - bytes;
    return Words(stack_ + sp - bytes, slots + above);
  }
  // Removes `bytes` from the top of the stack.
  void Drop(uint32_t bytes) {
    if (sp_ + bytes > kStackTop) Fault("stack underflow", sp_ + bytes);
    sp_ += bytes;
  }

  // --- code ----------------------------------------------------------------------------------
  FarProc Register(std::string name, HostProc proc, void* context);
  // Registered code at `address` runs `proc` from now on, with the same context: its callers
  // keep the address they were given.
  void Reroute(FarProc address, HostProc proc) {
    Entry(address);  // a fault for an address that holds no code
    code_[EntryIndex(address)].proc = proc;
  }
  // The name a code address was registered with; empty for an address that holds no code.
  std::string_view NameOf(FarProc address) const;
  bool IsCode(FarProc address) const { return EntryIndex(address) < codeCount_; }

  // Far call: pushes a return address, runs the target, and checks that the target returned to
  // that address and removed exactly `argBytes` of arguments.
  uint32_t FarCall(FarProc target, uint16_t argBytes) {
    const CodeEntry& entry = Entry(target);
    const uint32_t expectedSp = sp_ + argBytes;
    const FarPtr token = NextToken();
    Push32(token.raw);
    return Run(entry, target, token, expectedSp);
  }
  // A far call with `values` pushed first to last as its arguments, as Push32 of each and
  // FarCall would, with one check of the room for them and the return address.
  template <class... Values>
  uint32_t FarCallWith(FarProc target, Values... values) {
    const CodeEntry& entry = Entry(target);
    const uint32_t sp = sp_;
    const FarPtr token = NextToken();
    PushSlots(values..., token.raw);
    return Run(entry, target, token, sp);
  }
  // A jump: runs the target with the stack as it is; the target returns to whatever return
  // address it finds.
  uint32_t Jump(FarProc target) {
    const CodeEntry& entry = Entry(target);
    return entry.proc(entry.context, *this);
  }
  // The callee's far return: pops the return address, then removes `argBytes` of arguments.
  void ReturnFar(uint32_t argBytes) { ReturnFarTo(uint64_t{sp_} + 4 + argBytes); }
  // The callee's far return that removes its slots up to first + count - 1, for a callee that
  // reads some of them after its return: gives slots first .. first + count - 1 as a run, which
  // stays as it was in the free stack below SP until the stack is used again.
  Words ReturnFarKeeping(uint32_t first, uint32_t count) {
    const uint64_t start = uint64_t{sp_} + 4 * uint64_t{first};
    ReturnFarTo(start + 4 * uint64_t{count});
    return Words(stack_ + start, count);
  }
  // The callee's return to an address it already took off the stack.
  void ReturnTo(FarPtr address) { returnedTo_ = address; }

 private:
  struct CodeEntry {
    HostProc proc;
    void* context;
  };

  // Pops the return address and leaves SP at `end`, removing everything below it.
  void ReturnFarTo(uint64_t end) {
    const uint32_t sp = sp_;
    if (end > kStackTop) Fault("stack underflow", static_cast<uint32_t>(end));
    uint32_t address;
    std::memcpy(&address, stack_ + sp, 4);
    sp_ = static_cast<uint32_t>(end);
    returnedTo_ = FarPtr(address);
  }
  // Whether SP `sp` moved `bytes` lower leaves the usable stack; SP and the sizes pushed at once
  // are far below 2^31, so the signed difference is exact and is the new SP itself.
  bool Below(uint32_t sp, uint32_t bytes) const {
    return static_cast<int32_t>(sp - bytes) < static_cast<int32_t>(stackBottom_);
  }
  uint32_t SlotOffset(int k) const {
    const int64_t offset = static_cast<int64_t>(sp_) + 4 * static_cast<int64_t>(k);
    if ((k < 0 && offset < stackBottom_) || offset > kStackTop - 4)
      Fault("stack slot out of the segment", sp_);
    return static_cast<uint32_t>(offset);
  }
  // The index of a code address in the table: offsets 1, 2, ... of the code selector are entries
  // 0, 1, ...; any other address gives an index past every entry.
  uint32_t EntryIndex(FarProc address) const { return address.raw - firstCode_.raw; }
  const CodeEntry& Entry(FarProc target) const {
    const uint32_t index = EntryIndex(target);
    if (index >= codeCount_) [[unlikely]]
      NoCode(target);
    return code_[index];
  }
  // The caller's selector with the next serial number in the offset, which wraps within it.
  FarPtr NextToken() {
    ++serial_;
    return FarPtr(callerBits_ | serial_);
  }
  // Runs a far call's target, its return address `token` pushed, and checks how it came back.
  uint32_t Run(const CodeEntry& entry, FarProc target, FarPtr token, uint32_t expectedSp) {
    const uint32_t result = entry.proc(entry.context, *this);
    if (returnedTo_ != token || sp_ != expectedSp) [[unlikely]] {
      Unbalanced(target, token, expectedSp);
    }
    // SP equals expectedSp here. Storing it again from the value the caller computed before the
    // call lets the next stack access take that early value instead of waiting for the callee's
    // arithmetic; the empty asm keeps the compiler from dropping the store as redundant.
    asm("" : "+r"(expectedSp));
    sp_ = expectedSp;
    return result;
  }
  [[noreturn, gnu::cold]] void Fault(const char* what, uint32_t sp) const;
  [[noreturn, gnu::cold]] void NoCode(FarProc target) const;
  [[noreturn, gnu::cold]] void Unbalanced(FarProc target, FarPtr token, uint32_t expectedSp) const;

  // What every far call and stack access reads comes first, within 64 bytes.
  uint8_t* stack_;  // host address of offset 0 of the stack segment
  // Always between stackBottom_ and kStackTop, as every change of it is checked; so slots at or
  // above SP need only the check against the top.
  uint32_t sp_ = kStackTop;
  uint32_t stackBottom_;
  uint32_t callerBits_;  // the caller's selector in the high word
  uint16_t serial_ = 0;  // the offset of the last far call's return address
  FarPtr returnedTo_;
  FarProc firstCode_;       // the address of code entry 0
  uint32_t codeCount_ = 0;  // code_.size()
  std::vector<CodeEntry> code_;
  Memory& memory_;
  uint16_t ss_;
  std::vector<std::string> names_;  // apart from code_, which far calls index
};

}  // namespace platform
