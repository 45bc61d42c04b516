#include "machine/hostfs/case_fold.h"

#include <wctype.h>

#include <algorithm>

#include "machine/text/utf8.h"
#include "machine/text/utf8_locale.h"

namespace machine::hostfs {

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
  const locale_t locale = text::Utf8Locale();
  while (!name.empty()) {
    const text::Decoded d = text::DecodeOne(name);
    if (d.ch < 0x80) {
      out += AsciiUpper(static_cast<char>(d.ch));
    } else if (!d.valid || locale == locale_t{}) {
      out.append(name.substr(0, d.length));
    } else {
      const auto upper = static_cast<char32_t>(towupper_l(static_cast<wint_t>(d.ch), locale));
      // A fold into ASCII ('ſ' to 'S', the Kelvin sign to 'K') would let a non-ASCII name equal
      // an ASCII one, which Windows' upcase table does not do.
      text::AppendUtf8(out, upper < 0x80 ? d.ch : upper);
    }
    name.remove_prefix(d.length);
  }
}

bool EqualsFolded(std::string_view a, std::string_view b) {
  return FoldCase(a) == FoldCase(b);
}

}  // namespace machine::hostfs
