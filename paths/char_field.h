// Fixed-size character fields of records in task memory, zero-terminated inside their size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/far_ptr.h"
#include "platform/memory.h"

namespace paths {

// The field's text up to its first zero, or all `size` characters when it holds none.
inline std::string ReadCharField(const platform::Memory& memory, platform::FarPtr field,
                                 uint32_t size) {
  std::string text(size, '\0');
  memory.Read(field, text.data(), size);
  text.resize(text.find('\0') == std::string::npos ? size : text.find('\0'));
  return text;
}

// `text` cut to size - 1 characters, then a zero.
inline void WriteCharField(platform::Memory& memory, platform::FarPtr field, uint32_t size,
                           std::string_view text) {
  memory.WriteString(field, text.substr(0, size - 1));
}

}  // namespace paths
