// The strings the DOS services read from and write to task memory: zero-terminated names of
// which only a leading part counts, and short strings (a length byte, then the characters).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/memory.h"

namespace machine::dos {

// At most the first `max` characters of the zero-terminated string at p. Only the bytes read
// must lie in the segment, so a long name needs no zero inside the service's limit.
std::string ReadLeading(const platform::Memory& memory, platform::FarPtr p, size_t max);

// At most the first `max` characters of the short string at p.
std::string ReadShortString(const platform::Memory& memory, platform::FarPtr p, size_t max);

// Stores `text`, cut to `capacity` characters, as a short string at p: 1 + capacity bytes at most
// are touched.
void WriteShortString(platform::Memory& memory, platform::FarPtr p, std::string_view text,
                      uint8_t capacity);

}  // namespace machine::dos
