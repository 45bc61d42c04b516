// 8.3 short names as Windows NT makes them: a legal 8.3 name is its own short form; any other
// name gets an alias BASIS~N.EXT unique in its folder.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/hostfs/short_key_table.h"
#include "machine/text/code_page.h"

namespace machine::hostfs {

// A legal 8.3 name without regard to case: 1-8 name bytes, optionally a period and 1-3 extension
// bytes, counted in the OEM page (a double-byte character takes two), only characters 8.3 names
// allow, no space. Outside ASCII only characters whose upper case the OEM page holds as the
// name's case folding gives it, and which the ANSI page holds too, so that the name reaches the
// program as it is ("café.txt" under 1252, nothing outside ASCII under utf-8). "." and ".." are
// not.
bool IsLegal83(std::string_view name, const text::CodePage& codePage = text::CodePage::Utf8());

// One entry of a folder as alias assignment sees it.
struct ShortNameInput {
  std::string_view name;  // the long name, host bytes
  uint64_t order = 0;     // birth time (ns) or inode number; older entries are numbered first
  uint64_t tieBreak = 0;  // inode number
};

// The short form of every entry, in input order, which must be the folder's listing order: a
// legal 8.3 name is its own short form (upper case) unless an entry listed before it has the same
// one (names equal without regard to case: the first listed, which a lookup by that form finds,
// keeps it); every other entry gets a generated alias, older entries first. An alias is made from
// the first six cleaned characters of the name before the last period (upper case, spaces and
// periods dropped, disallowed characters and stray bytes '_') and the first three after it:
// BASIS6~1 to ~4, then two basis characters, four hex digits of a hash of the long name and ~1 to
// ~9 for a few salted hashes, then the first basis character, '~' and a count in six base-36
// digits. Aliases never equal another entry's short form or, without regard to case, another
// entry's name. Aliases are made in the OEM page of `codePage`: a character it holds is kept in
// its upper case, whole; the short names come back as host text.
class ShortNames {
 public:
  size_t size() const { return names_.size(); }
  // As DOS shows it, as host text.
  std::string_view operator[](size_t i) const {
    const Name& name = names_[i];
    if (name.sizeAndGenerated & kWide) return wide_[name.WideIndex()];
    return {name.text, name.Size()};
  }
  // An alias: the name itself is no legal 8.3 name, or is taken.
  bool Generated(size_t i) const { return names_[i].sizeAndGenerated & kGenerated; }
  // The entry a short name belongs to, by its place in the input.
  std::optional<uint32_t> EntryOf(std::string_view shortName) const {
    return entryOf_.Find(shortName);
  }

 private:
  friend ShortNames AssignShortNames(size_t, const std::function<ShortNameInput(size_t)>&,
                                     const text::CodePage&);
  static constexpr uint8_t kGenerated = 0x80;
  static constexpr uint8_t kWide = 0x40;  // outside ASCII: the text is kept in wide_
  // 13 bytes an entry: an 8.3 name is at most 12 characters.
  struct Name {
    char text[12];
    uint8_t sizeAndGenerated;
    size_t Size() const { return sizeAndGenerated & 0x3F; }
    uint32_t WideIndex() const {
      uint32_t index;
      std::memcpy(&index, text, sizeof index);
      return index;
    }
  };
  std::vector<Name> names_;  // in input order
  // Short names outside ASCII, whose host text can be longer than 12 bytes; few in any folder.
  std::vector<std::string> wide_;
  ShortKeyTable entryOf_;  // every short name to its entry's place in the input
};
// The `count` entries as inputOf(0) ... inputOf(count - 1) tell them; inputOf may be called
// from several threads at once, and more than once for an entry.
ShortNames AssignShortNames(size_t count, const std::function<ShortNameInput(size_t)>& inputOf,
                            const text::CodePage& codePage = text::CodePage::Utf8());
inline ShortNames AssignShortNames(const std::vector<ShortNameInput>& entries,
                                   const text::CodePage& codePage = text::CodePage::Utf8()) {
  return AssignShortNames(
      entries.size(), [&](size_t i) { return entries[i]; }, codePage);
}

}  // namespace machine::hostfs
