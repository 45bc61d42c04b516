// A hash table from names to entry numbers with open addressing: a few flat arrays for the
// whole table, nothing allocated per name, so indexing a folder of 100,000 names stays linear
// and cheap. The names are views; their text must outlive the table.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace machine::hostfs {

class NameTable {
 public:
  // Room for `count` names without growing.
  void Reserve(size_t count);
  // False, and nothing changes, when the name is already in the table.
  bool Insert(std::string_view name, uint32_t value);
  std::optional<uint32_t> Find(std::string_view name) const;

 private:
  static uint32_t Hash(std::string_view name);
  // The slot holding the name, or the empty slot where it would go.
  size_t Probe(std::string_view name, uint32_t hash) const;

  // Each slot: the name's hash in the high half, its number in names_ plus one in the low half
  // (0: empty). Small slots keep the probes in cache; names are compared only on equal hashes.
  std::vector<uint64_t> slots_;  // a power of two in size, at most half full
  std::vector<std::string_view> names_;
  std::vector<uint32_t> values_;
};

}  // namespace machine::hostfs
