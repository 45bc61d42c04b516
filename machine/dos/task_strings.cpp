#include "machine/dos/task_strings.h"

#include <algorithm>

namespace machine::dos {

std::string ReadLeading(const platform::Memory& memory, platform::FarPtr p, size_t max) {
  std::string out;
  for (size_t i = 0; i < max; ++i) {
    const char c = memory.Load<char>(p + static_cast<uint32_t>(i));
    if (c == 0) break;
    out.push_back(c);
  }
  return out;
}

std::string ReadShortString(const platform::Memory& memory, platform::FarPtr p, size_t max) {
  const size_t n = std::min<size_t>(memory.Load<uint8_t>(p), max);
  std::string out(n, '\0');
  memory.Read(p + 1, out.data(), static_cast<uint32_t>(n));
  return out;
}

void WriteShortString(platform::Memory& memory, platform::FarPtr p, std::string_view text,
                      uint8_t capacity) {
  const uint8_t n = static_cast<uint8_t>(std::min<size_t>(text.size(), capacity));
  memory.Store<uint8_t>(p, n);
  memory.Write(p + 1, text.data(), n);
}

}  // namespace machine::dos
