// A hash table from short keys (8.3 short names, alias bases) to numbers, each key held inline
// in one 16-byte slot: a probe touches one cache line and compares two words, which keeps alias
// assignment for a folder of 100,000 entries from waiting on memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace machine::hostfs {

class ShortKeyTable {
 public:
  // The longest key the table holds.
  static constexpr size_t kMaxKey = 15;

  // Room for `count` keys without growing.
  void Reserve(size_t count);
  // The value held for `key`, and whether it was added now (with `value`) or was there already.
  // `key` is 1 to kMaxKey bytes long. The pointer stays valid until the next insertion.
  std::pair<uint32_t*, bool> TryEmplace(std::string_view key, uint32_t value);
  // False, and nothing changes, when the key is already in the table.
  bool Insert(std::string_view key, uint32_t value) { return TryEmplace(key, value).second; }
  // None for a key not held, or longer than any key held can be.
  std::optional<uint32_t> Find(std::string_view key) const;

 private:
  struct Key {
    uint64_t lo = 0, hi = 0;  // the bytes, then zeros; the last byte is the length (0: empty)
    bool operator==(const Key&) const = default;
  };
  static Key Pack(std::string_view key);
  static uint64_t Hash(const Key& key);
  // The slot holding the key, or the empty slot where it would go.
  size_t Probe(const Key& key) const;

  std::vector<Key> keys_;  // a power of two in size, at most half full
  std::vector<uint32_t> values_;
  size_t used_ = 0;
};

}  // namespace machine::hostfs
