// 8.3 short names as Windows NT makes them: a legal 8.3 name is its own short form; any other
// name gets an alias BASIS~N.EXT unique in its folder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/hostfs/short_key_table.h"

namespace machine::hostfs {

// A legal 8.3 name without regard to case: 1-8 name characters, optionally a period and 1-3
// extension characters, only characters 8.3 names allow, no space, nothing outside ASCII.
// "." and ".." are not.
bool IsLegal83(std::string_view name);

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
// entry's name.
class ShortNames {
 public:
  size_t size() const { return names_.size(); }
  // As DOS shows it.
  std::string_view operator[](size_t i) const { return {names_[i].text, names_[i].Size()}; }
  // An alias: the name itself is no legal 8.3 name, or is taken.
  bool Generated(size_t i) const { return names_[i].sizeAndGenerated & kGenerated; }
  // The entry a short name belongs to, by its place in the input.
  std::optional<uint32_t> EntryOf(std::string_view shortName) const {
    return entryOf_.Find(shortName);
  }

 private:
  friend ShortNames AssignShortNames(size_t, const std::function<ShortNameInput(size_t)>&);
  static constexpr uint8_t kGenerated = 0x80;
  // 13 bytes an entry: an 8.3 name is at most 12 characters.
  struct Name {
    char text[12];
    uint8_t sizeAndGenerated;
    size_t Size() const { return sizeAndGenerated & ~kGenerated; }
  };
  std::vector<Name> names_;  // in input order
  ShortKeyTable entryOf_;    // every short name to its entry's place in the input
};
// The `count` entries as inputOf(0) ... inputOf(count - 1) tell them; inputOf may be called
// from several threads at once, and more than once for an entry.
ShortNames AssignShortNames(size_t count, const std::function<ShortNameInput(size_t)>& inputOf);
inline ShortNames AssignShortNames(const std::vector<ShortNameInput>& entries) {
  return AssignShortNames(entries.size(), [&](size_t i) { return entries[i]; });
}

}  // namespace machine::hostfs
