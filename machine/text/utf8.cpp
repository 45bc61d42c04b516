#include "machine/text/utf8.h"

namespace machine::text {
namespace {

// Bytes of the sequence that `lead` starts (1 for a byte that starts none).
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// Whether `next` may follow `lead` as the second byte. The ranges also rule out overlong forms,
// surrogates and values past U+10FFFF.
bool SecondByteFits(unsigned char lead, unsigned char next) {
  switch (lead) {
    case 0xE0:
      return next >= 0xA0 && next <= 0xBF;
    case 0xED:
      return next >= 0x80 && next <= 0x9F;
    case 0xF0:
      return next >= 0x90 && next <= 0xBF;
    case 0xF4:
      return next >= 0x80 && next <= 0x8F;
    default:
      return (next & 0xC0) == 0x80;
  }
}

}  // namespace

Decoded DecodeNonAscii(std::string_view bytes, bool* complete) {
  if (complete != nullptr) *complete = true;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  const size_t length = SequenceLength(lead);
  if (length == 1) return {kReplacement, 1, false};

  char32_t ch = lead & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) {
      if (complete != nullptr) *complete = false;
      return {kReplacement, i, false};
    }
    const unsigned char next = byte(i);
    const bool fits = i == 1 ? SecondByteFits(lead, next) : (next & 0xC0) == 0x80;
    if (!fits) return {kReplacement, i, false};
    ch = ch << 6 | (next & 0x3F);
  }
  return {ch, length, true};
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = kReplacement;
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | ch >> 6));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | ch >> 12));
    out.push_back(static_cast<char>(0x80 | (ch >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | ch >> 18));
    out.push_back(static_cast<char>(0x80 | (ch >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

size_t CutAtCharacter(std::string_view text, size_t maxBytes) {
  if (maxBytes >= text.size()) return text.size();
  size_t cut = maxBytes;
  // Back to the start of the sequence the cut falls in, if it falls inside a valid one.
  for (size_t back = 1; back <= 3 && back <= cut; ++back) {
    const size_t start = cut - back;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) continue;
    if (DecodeOne(text.substr(start)).length > back) cut = start;
    break;
  }
  return cut;
}

}  // namespace machine::text
