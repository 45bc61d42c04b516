// The machine's UTF-8 decoder on any bytes: its units cover the input exactly, a valid unit is
// the character's own encoding, an ill-formed one is at most the start of one, and a cut never
// falls inside a character.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "machine/text/utf8.h"

using namespace machine::text;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view rest = input;
  while (!rest.empty()) {
    bool complete = true;
    const Decoded d = DecodeOne(rest, &complete);
    if (d.length == 0 || d.length > rest.size() || d.length > 4) std::abort();
    if (!complete && d.length != rest.size()) std::abort();
    if (d.valid) {
      std::string encoded;
      AppendUtf8(encoded, d.ch);
      if (encoded != rest.substr(0, d.length)) std::abort();
    } else if (d.ch != kReplacement || d.length > 3) {
      std::abort();
    }
    const size_t at = input.size() - rest.size();
    for (size_t inside = 1; inside < d.length && d.valid; ++inside) {
      if (CutAtCharacter(input, at + inside) != at) std::abort();
    }
    rest.remove_prefix(d.length);
  }
  return 0;
}
