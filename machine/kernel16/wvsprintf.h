// USER's wvsprintf, the subset the system's callers use: %s (a far pointer to a zero-terminated
// string), %d (16-bit signed), %u (16-bit unsigned), %x and %X (16-bit hexadecimal) and %%.
// Any other character after % stands for itself.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace machine::kernel16 {

// USER's limit on the output, its terminating zero included.
inline constexpr uint32_t kWvsprintfCapacity = 1024;

// Formats into `dest` and returns the length written, without the terminating zero.
int16_t Wvsprintf(platform::Memory& memory, platform::FarPtr dest, platform::FarPtr format,
                  platform::FarPtr args);

}  // namespace machine::kernel16
