#include "machine/hostfs/case_fold.h"

#include <wctype.h>

#include "machine/text/utf8.h"
#include "machine/text/utf8_locale.h"

namespace machine::hostfs {

namespace {

// One valid character folded onto `out`.
void AppendFoldedChar(char32_t ch, locale_t locale, std::string& out) {
  if (ch < 0x80) {
    out += AsciiUpper(static_cast<char>(ch));
  } else if (locale == locale_t{}) {
    text::AppendUtf8(out, ch);
  } else {
    const auto upper = static_cast<char32_t>(towupper_l(static_cast<wint_t>(ch), locale));
    // A fold into ASCII ('ſ' to 'S', the Kelvin sign to 'K') would let a non-ASCII name equal
    // an ASCII one, which Windows' upcase table does not do.
    text::AppendUtf8(out, upper < 0x80 ? ch : upper);
  }
}

}  // namespace

std::string FoldCase(std::string_view name, const text::CodePage& codePage) {
  std::string out;
  out.reserve(name.size());
  AppendFolded(name, out, codePage);
  return out;
}

void AppendFolded(std::string_view name, std::string& out, const text::CodePage& codePage) {
  if (IsAsciiText(name)) {
    const size_t start = out.size();
    out.append(name);
    for (size_t i = start; i < out.size(); ++i) out[i] = AsciiUpper(out[i]);
    return;
  }
  const locale_t locale = text::Utf8Locale();
  while (!name.empty()) {
    const text::Decoded d = text::DecodeOne(name);
    if (d.valid) {
      AppendFoldedChar(d.ch, locale, out);
      name.remove_prefix(d.length);
      continue;
    }
    // Byte by byte, as the ANSI form takes them.
    for (const char byte : name.substr(0, d.length)) {
      const std::optional<char32_t> shown = codePage.StrayAsChar(static_cast<unsigned char>(byte));
      if (shown) {
        AppendFoldedChar(*shown, locale, out);
      } else {
        out.push_back(byte);
      }
    }
    name.remove_prefix(d.length);
  }
}

bool EqualsFolded(std::string_view a, std::string_view b) {
  return FoldCase(a) == FoldCase(b);
}

}  // namespace machine::hostfs
