// Fixed-size character fields of records in task memory, zero-terminated inside their size.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/far_ptr.h"
#include "platform/memory.h"

namespace paths {

// A field's text up to its first zero, or all its characters when it holds none.
inline std::string FieldText(const char* field, size_t size) {
  return std::string(field, strnlen(field, size));
}
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}

// The text of the field of `size` characters at `field` in task memory, as FieldText.
inline std::string ReadCharField(const platform::Memory& memory, platform::FarPtr field,
                                 uint32_t size) {
  std::string text(size, '\0');
  memory.Read(field, text.data(), size);
  return FieldText(text.data(), size);
}

// `text` cut to size - 1 characters, then a zero.
inline void WriteCharField(platform::Memory& memory, platform::FarPtr field, uint32_t size,
                           std::string_view text) {
  memory.WriteString(field, text.substr(0, size - 1));
}

}  // namespace paths
