#include "machine/hostfs/wildcard_dos.h"
#include "machine/hostfs/case_fold.h"
#include "platform/dos_records.h"

namespace machine::hostfs {
namespace {

Name11 Blank() {
  Name11 out;
  out.fill(' ');
  return out;
}

// Fills `width` characters of `out` from `at` with the field's text; '*' fills the rest with
// '?' when `wild`. Returns where the field's text ended.
size_t FillField(std::string_view text, size_t pos, Name11& out, size_t at, size_t width,
                 bool wild) {
  size_t n = 0;
  for (; pos < text.size() && text[pos] != '.'; ++pos) {
    if (wild && text[pos] == '*') {
      while (n < width) out[at + n++] = '?';
    } else if (n < width) {
      out[at + n++] = AsciiUpper(text[pos]);
    }
  }
  return pos;
}

Name11 Split(std::string_view text, bool wild) {
  Name11 out = Blank();
  if (text == "." || text == "..") {
    for (size_t i = 0; i < text.size(); ++i) out[i] = '.';
    return out;
  }
  const size_t end = FillField(text, 0, out, 0, 8, wild);
  if (end < text.size()) FillField(text, end + 1, out, 8, 3, wild);
  return out;
}

}  // namespace

Name11 Dos11Name(std::string_view shortName) {
  return Split(shortName, false);
}
Name11 Dos11Pattern(std::string_view pattern) {
  return Split(pattern, true);
}

bool Matches11(const Name11& pattern, const Name11& name) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

bool DosAttrMatches(uint8_t entryAttr, uint8_t mask) {
  constexpr uint8_t kVolume = platform::faVolumeID;
  // Found only when the mask asks for them.
  constexpr uint8_t kSpecial = platform::faHidden | platform::faSysFile | platform::faDirectory;
  if (mask == kVolume) return (entryAttr & kVolume) != 0;
  return (entryAttr & kSpecial & ~mask) == 0;
}

}  // namespace machine::hostfs
