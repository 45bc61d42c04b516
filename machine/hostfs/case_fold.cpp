#include "machine/hostfs/case_fold.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>

namespace machine::hostfs {
namespace {

locale_t Utf8Locale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  return locale;
}

// The code point of the valid UTF-8 sequence at s[i] and its length; length 0 when invalid.
std::pair<char32_t, size_t> DecodeUtf8(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char lead = byte(0);
  size_t length;
  char32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07;
  } else {
    return {0, 0};
  }
  if (i + length > s.size()) return {0, 0};
  for (size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return {0, 0};
    cp = cp << 6 | (byte(k) & 0x3F);
  }
  const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, length};
}

void EncodeUtf8(char32_t cp, std::string& out) {
  if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
  }
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

}  // namespace

std::string FoldCase(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  AppendFolded(name, out);
  return out;
}

void AppendFolded(std::string_view name, std::string& out) {
  const bool ascii = std::all_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    const size_t start = out.size();
    out.append(name);
    for (size_t i = start; i < out.size(); ++i) out[i] = AsciiUpper(out[i]);
    return;
  }
  for (size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      out += AsciiUpper(static_cast<char>(c));
      ++i;
      continue;
    }
    const auto [cp, length] = DecodeUtf8(name, i);
    if (length == 0) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const locale_t locale = Utf8Locale();
    char32_t upper =
        locale ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), locale)) : cp;
    // A fold into ASCII ('ſ' to 'S', the Kelvin sign to 'K') would let a non-ASCII name equal an
    // ASCII one, which Windows' upcase table does not do.
    if (upper < 0x80) upper = cp;
    EncodeUtf8(upper, out);
    i += length;
  }
}

bool EqualsFolded(std::string_view a, std::string_view b) {
  return FoldCase(a) == FoldCase(b);
}

}  // namespace machine::hostfs
