// A hash table from 8.3 forms (short names, alias bases) to numbers. A key is packed into one
// 64-bit number, held with its value in a 12-byte slot: a probe touches one cache line and
// compares one word, and a folder of a million entries keeps its short names in 25 MB. A key
// outside ASCII (a short name made in an OEM code page) does not pack and is held aside.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace machine::hostfs {

class ShortKeyTable {
 public:
  // The keys the table holds: 1 to 8 characters, optionally a period and 1 to 3 more, each an
  // upper-case letter, a digit or one of !#$%&'()-@^_`{}~. Packed, or none for any other text.
  static std::optional<uint64_t> Pack(std::string_view key);

  // Room for `count` keys without growing.
  void Reserve(size_t count);
  // The value held for `key`, and whether it was added now (with `value`) or was there already.
  // The pointer stays valid until the next insertion.
  std::pair<uint32_t*, bool> TryEmplace(std::string_view key, uint32_t value);
  // False, and nothing changes, when the key is already in the table.
  bool Insert(std::string_view key, uint32_t value) { return TryEmplace(key, value).second; }
  // None for a key not held.
  std::optional<uint32_t> Find(std::string_view key) const;

 private:
  struct Slot {  // the packed key in two halves (0: empty), 4-byte aligned to fit 12 bytes
    uint32_t lo = 0, hi = 0;
    uint32_t value = 0;
    uint64_t Key() const { return uint64_t{hi} << 32 | lo; }
  };
  // The slot holding the key, or the empty slot where it would go.
  size_t Probe(uint64_t key) const;

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  unsigned shift_ = 64;      // 64 - log2(slots_.size())
  size_t used_ = 0;
  std::unordered_map<std::string, uint32_t> unpacked_;  // the keys that do not pack
};

}  // namespace machine::hostfs
