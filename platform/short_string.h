// The runtime's short string: a length byte and up to 255 characters, with one byte of extra
// storage behind them so that a full string can still be handed over zero-terminated.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

#pragma pack(push, 1)
struct ShortString {
  static constexpr size_t kMax = 255;

  uint8_t length = 0;
  char chars[kMax + 1] = {};  // chars[0] is position 1; chars[255] is the extra byte

  ShortString() = default;
  // Keeps at most the first 255 characters, as every conversion to a short string does.
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: implicit, like the runtime's

  void Assign(std::string_view text) {
    length = static_cast<uint8_t>(std::min(text.size(), kMax));
    std::memcpy(chars, text.data(), length);
  }
  std::string_view View() const { return std::string_view(chars, length); }
  std::string Str() const { return std::string(View()); }
  size_t Length() const { return length; }
  bool Empty() const { return length == 0; }
  // Position i counts from 1.
  char At(size_t i) const { return chars[i - 1]; }
  // Appends, cutting the result to 255 characters.
  ShortString& operator+=(std::string_view text) {
    const size_t n = std::min(text.size(), kMax - length);
    std::memcpy(chars + length, text.data(), n);
    length = static_cast<uint8_t>(length + n);
    return *this;
  }
  friend ShortString operator+(ShortString a, std::string_view b) { return a += b; }
  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.View() == b.View();
  }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.View() == b; }
};
static_assert(sizeof(ShortString) == 257);
#pragma pack(pop)

}  // namespace platform
