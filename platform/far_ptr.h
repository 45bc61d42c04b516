// Far (16:16) pointers and the small integer types of the 16-bit platform.
#pragma once

#include <cstdint>

namespace platform {

using LinearAddr = uint32_t;  // a 32-bit flat address in the machine's linear memory
using HWND16 = uint16_t;
using HINSTANCE16 = uint16_t;
using HGLOBAL16 = uint16_t;

// A 16:16 far pointer: selector in the high word, offset in the low word. It is only a value;
// reading through it goes through Memory, which checks the selector and the limit.
struct FarPtr {
  uint32_t raw = 0;

  constexpr FarPtr() = default;
  constexpr explicit FarPtr(uint32_t value) : raw(value) {}
  constexpr FarPtr(uint16_t selector, uint16_t offset)
      : raw(static_cast<uint32_t>(selector) << 16 | offset) {}

  constexpr uint16_t Selector() const { return static_cast<uint16_t>(raw >> 16); }
  constexpr uint16_t Offset() const { return static_cast<uint16_t>(raw); }
  constexpr bool IsNil() const { return raw == 0; }
  // Offset arithmetic stays inside the segment, as 16-bit code's does.
  constexpr FarPtr operator+(uint32_t delta) const {
    return FarPtr(Selector(), static_cast<uint16_t>(Offset() + delta));
  }
  friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

// A far code address: a far pointer into a code segment, called through Cpu::FarCall.
using FarProc = FarPtr;

}  // namespace platform
