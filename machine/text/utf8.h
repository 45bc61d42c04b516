// The machine's one UTF-8 decoder. The ANSI code page passes the host's bytes through, so text is
// decoded leniently and never rejected: each ill-formed part (a byte that starts no valid
// sequence, or the valid start of a sequence cut short) is one unit of its own, as Unicode's
// "maximal subpart" practice counts it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace machine::text {

inline constexpr char32_t kReplacement = U'\uFFFD';

struct Decoded {
  char32_t ch;    // kReplacement for an ill-formed part
  size_t length;  // bytes taken, at least 1
  bool valid;     // false for an ill-formed part (a U+FFFD in the text itself is valid)
};

// DecodeOne past an ASCII byte.
Decoded DecodeNonAscii(std::string_view bytes, bool* complete);

// Decodes the unit at the start of `bytes` (not empty). A valid start cut short by the end of
// `bytes` is reported with `complete` false so that a caller fed in pieces can wait for the rest.
inline Decoded DecodeOne(std::string_view bytes, bool* complete = nullptr) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead >= 0x80) return DecodeNonAscii(bytes, complete);
  if (complete != nullptr) *complete = true;
  return {lead, 1, true};
}

// Surrogates and values past U+10FFFF are written as kReplacement.
void AppendUtf8(std::string& out, char32_t ch);

// The longest prefix of `text` of at most `maxBytes` bytes that does not end inside a character.
size_t CutAtCharacter(std::string_view text, size_t maxBytes);

}  // namespace machine::text
