// The relay trace: one line for every call that CALLPROC32W makes, with the function, each
// argument as pushed and as translated (strings shown) and the result.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "machine/win32/export_table.h"
#include "platform/memory.h"

namespace machine::kernel16 {

struct RelayCall {
  std::string_view module;
  const win32::Export* function;
  const uint32_t* pushed;      // argument 1 first
  const uint32_t* translated;  // argument 1 first
  uint32_t count;
  uint32_t convertMask;  // bit k marks argument count - k
  uint32_t result;
};

// "0x0012ABCD": a 32-bit value as the trace and CALLPROC32W's faults show it.
std::string Hex32(uint32_t value);

// Strings longer than this are cut and shown with "..." behind them.
inline constexpr uint32_t kRelayStringMax = 64;

void WriteRelayLine(std::FILE* out, const platform::Memory& memory, const RelayCall& call);

}  // namespace machine::kernel16
