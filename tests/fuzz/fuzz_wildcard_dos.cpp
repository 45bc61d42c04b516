// The DOS 11-character matcher and the search state kept in a record's reserved bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machine/hostfs/dos_search.h"
#include "machine/hostfs/wildcard_dos.h"

using namespace machine::hostfs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  const std::string pattern = input.substr(0, cut);
  const std::string name = cut == std::string::npos ? pattern : input.substr(cut + 1);

  const Name11 p = Dos11Pattern(pattern), n = Dos11Name(name);
  const bool matches = Matches11(p, n);
  if (!Matches11(Dos11Pattern("*.*"), n)) std::abort();  // every name
  // A name without wildcards is found by itself.
  if (name.find_first_of("*?") == std::string::npos && !Matches11(Dos11Pattern(name), n)) {
    std::abort();
  }
  // '?' in a position only widens the match.
  Name11 wider = p;
  wider[size % 11] = '?';
  if (matches && !Matches11(wider, n)) std::abort();
  (void)DosAttrMatches(size ? data[0] : 0, size > 1 ? data[1] : 0);

  if (size >= kDosSearchStateSize) {
    if (const auto state = DecodeDosSearchState(data)) {
      uint8_t again[kDosSearchStateSize];
      EncodeDosSearchState(*state, again);
      if (std::memcmp(again, data, kDosSearchStateSize) != 0) std::abort();
    }
  }
  return 0;
}
