/*
 * Carries out the string access, code registration and segment allocation of the simulated 16-bit
 * machine, and words its faults. Failed checks on far pointers, word runs, the stack and segment
 * room end in RaiseFault, which throws MachineFault; only the linear string read reports failure
 * as a result. DataSegment hands out space by moving used_ upward and writes through Memory, so
 * its variables and literals pass the same selector and limit checks as other far accesses.
 */
#include <cinttypes>
#include <cstdio>

#include "platform/cpu.h"
#include "platform/data_segment.h"
#include "platform/fault.h"
#include "platform/memory.h"

namespace platform {
namespace {

std::string Hex(uint32_t value, int digits) {
  // digits is a minimum width, so with 4 a stack pointer of 0x10002 still prints as 10002; eight
  // digits and the zero fit the buffer.
  char text[16];
  std::snprintf(text, sizeof text, "%0*" PRIX32, digits, value);
  return text;
}

std::string FarText(FarPtr p) {
  return Hex(p.Selector(), 4) + ":" + Hex(p.Offset(), 4);
}

}  // namespace

void RaiseFault(const std::string& message) {
  throw MachineFault(message);
}

// --- Memory ------------------------------------------------------------------------------------

void Words::OutOfRange(uint32_t i, uint32_t count) {
  RaiseFault("word " + std::to_string(i) + " of a run of " + std::to_string(count) + " accessed");
}

void Memory::FaultAt(FarPtr p, uint32_t size) const {
  RaiseFault("protection fault: far pointer " + FarText(p) + " does not hold " +
             std::to_string(size) + " bytes");
}

uint32_t Memory::StringLength(FarPtr p) const {
  // Asking for one byte faults on a bad selector or offset first, so room below is at least 1:
  // with limit 0x0F and offset 0x0C it is 4.
  const LinearAddr start = Translate(p, 1);
  // Up to the segment's last byte, limit = dataEnd - 2.
  const uint32_t room = DescriptorOf(p.Selector()).dataEnd - 1 - p.Offset();
  const void* zero = std::memchr(base_ + start, 0, room);
  if (zero == nullptr) {
    RaiseFault("protection fault: string at " + FarText(p) + " runs past its segment");
  }
  return static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - (base_ + start));
}

std::string Memory::ReadString(FarPtr p) const {
  const uint32_t n = StringLength(p);
  return std::string(reinterpret_cast<const char*>(base_ + Translate(p, n + 1)), n);
}

void Memory::WriteString(FarPtr p, std::string_view s) {
  const uint32_t n = static_cast<uint32_t>(s.size());
  // The whole length with its zero is checked before the first byte is copied, so a string that
  // does not fit changes nothing.
  uint8_t* dst = base_ + Translate(p, n + 1);
  std::memcpy(dst, s.data(), n);
  dst[n] = 0;
}

bool Memory::ReadLinearString(LinearAddr a, std::string& out, uint32_t max) const {
  out.clear();
  // The bound is inclusive because the zero may follow max characters: with max 3, "abc" ends at i
  // = 3. On failure out keeps the characters read so far.
  for (uint32_t i = 0; i <= max; ++i) {
    if (!LinearOk(a + i, 1) || a + i < a) return false;
    const char c = static_cast<char>(base_[a + i]);
    if (c == 0) return true;
    out.push_back(c);
  }
  return false;
}

// --- Cpu ---------------------------------------------------------------------------------------

Cpu::Cpu(Memory& memory, uint16_t ss, uint16_t stackBottom, uint16_t codeSelector,
         uint16_t callerSelector)
    : stack_(memory.HostPointer(memory.DescriptorOf(ss).base)),
      stackBottom_(stackBottom),
      callerBits_(uint32_t{callerSelector} << 16),
      firstCode_(codeSelector, 1),
      memory_(memory),
      ss_(ss) {}

FarProc Cpu::Register(std::string name, HostProc proc, void* context) {
  // Offsets 1 to 0xFFFF: an index past the last entry never reaches the next selector's.
  if (codeCount_ >= 0xFFFF) RaiseFault("code segment full: cannot register " + name);
  code_.push_back(CodeEntry{proc, context});
  names_.push_back(std::move(name));
  ++codeCount_;
  // The count has already grown, so the third procedure gets offset 1 + 2 = 3.
  return firstCode_ + (codeCount_ - 1);
}

std::string_view Cpu::NameOf(FarProc address) const {
  const uint32_t index = EntryIndex(address);
  return index < codeCount_ ? std::string_view(names_[index]) : std::string_view();
}

void Cpu::Fault(const char* what, uint32_t sp) const {
  RaiseFault(std::string(what) + " (SS:SP " + Hex(ss_, 4) + ":" + Hex(sp, 4) + ")");
}

void Cpu::NoCode(FarProc target) const {
  RaiseFault("protection fault: far call to " + FarText(target) + ", which holds no code");
}

void Cpu::Unbalanced(FarProc target, FarPtr token, uint32_t expectedSp) const {
  std::string name(NameOf(target));
  // A wrong return address is reported ahead of a wrong SP.
  if (returnedTo_ != token) {
    RaiseFault("far call to " + name + " returned to " + FarText(returnedTo_) + ", not to " +
               FarText(token));
  }
  RaiseFault("stack not balanced after far call to " + name + ": SP " + Hex(sp_, 4) +
             ", expected " + Hex(expectedSp, 4));
}

// --- DataSegment -------------------------------------------------------------------------------

FarPtr DataSegment::Reserve(uint32_t size, uint32_t align) {
  // Rounds up to a multiple of align, which must not be 0: used_ 18 with align 4 gives 21 / 4 * 4
  // = 20.
  const uint32_t start = (used_ + align - 1) / align * align;
  if (start + size > size_) {
    RaiseFault("data segment full: " + std::to_string(size) + " more bytes do not fit");
  }
  used_ = start + size;
  const FarPtr p(selector_, static_cast<uint16_t>(start));
  memory_.Fill(p, 0, size);
  return p;
}

FarPtr DataSegment::Literal(std::string_view text) {
  auto [it, inserted] = literals_.try_emplace(std::string(text));
  if (inserted) {
    // Literals need no alignment, so "abc" takes exactly 4 bytes with its zero.
    it->second = Reserve(static_cast<uint32_t>(text.size()) + 1, 1);
    memory_.WriteString(it->second, text);
  }
  return it->second;
}

}  // namespace platform
