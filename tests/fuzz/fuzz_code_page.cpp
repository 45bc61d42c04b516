// The code pages on any bytes: the first byte picks the page, the rest is text. What the screen
// gets is valid UTF-8 under every page but utf-8; a single-byte page takes its ANSI text back
// byte for byte (undefined bytes that would spell a UTF-8 character aside); valid host text in ANSI
// and back is unchanged where nothing became '?'; a cut never falls inside a double-byte character.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/text/code_page.h"
#include "machine/text/utf8.h"

using namespace machine::text;

namespace {

const std::vector<CodePage>& Pages() {
  static const std::vector<CodePage> pages = [] {
    std::vector<CodePage> all;
    std::string names = CodePage::KnownNames(), error;
    for (size_t start = 0; start < names.size();) {
      const size_t end = std::min(names.find('|', start), names.size());
      std::optional<CodePage> page = CodePage::Named(names.substr(start, end - start), error);
      if (!page) std::abort();
      all.push_back(std::move(*page));
      start = end + 1;
    }
    return all;
  }();
  return pages;
}

bool ValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const Decoded d = DecodeOne(text);
    if (!d.valid) return false;
    text.remove_prefix(d.length);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const CodePage& page = Pages()[data[0] % Pages().size()];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool doubleByte = page.Name().size() == 3;  // 932, 936, 949, 950
  if (!page.PassesThrough() && !ValidUtf8(page.AnsiForDisplay(text))) std::abort();
  if (!doubleByte) {
    // Byte for byte, but for the start of a run of undefined bytes that would spell a character.
    const std::string again = page.ToAnsi(page.FromAnsi(text));
    if (again.size() != text.size()) std::abort();
    for (size_t i = 0; i < text.size(); ++i) {
      if (again[i] != text[i] &&
          (again[i] != '?' || page.AnsiForDisplay(text.substr(i, 1)) != "\xEF\xBF\xBD")) {
        std::abort();
      }
    }
  }
  const std::string ansi = page.ToAnsi(text);
  const std::string back = page.FromAnsi(ansi);
  if (ValidUtf8(text) && ansi.find('?') == std::string::npos && back != text) std::abort();
  for (size_t max = 0; max <= ansi.size(); ++max) {
    const size_t cut = page.AnsiCut(ansi, max);
    if (cut > max) std::abort();
    // A cut inside a double-byte character would decode its lead byte alone.
    const std::string part = page.FromAnsi(ansi.substr(0, cut));
    if (back.compare(0, part.size(), part) != 0) std::abort();
  }
  return 0;
}
