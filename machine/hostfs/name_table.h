// A hash table from names to entry numbers with open addressing: one flat array of slots for the
// whole table, nothing allocated per name, so indexing a folder of 100,000 names stays linear
// and cheap. The table keeps numbers alone; the name of a number comes from the owner's
// `nameOf`, whose text must outlive the table.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace machine::hostfs {

class NameTable {
 public:
  using NameOf = std::function<std::string_view(uint32_t value)>;
  explicit NameTable(NameOf nameOf) : nameOf_(std::move(nameOf)) {}

  // Adds the values 0 to count - 1 in that order; a value whose name is already in the table
  // leaves it as it is. The slots are asked for ahead of their turn: a large table's probes go
  // to memory, not cache.
  void InsertEach(uint32_t count);
  std::optional<uint32_t> Find(std::string_view name) const;

 private:
  static uint32_t Hash(std::string_view name);
  // Room for `count` names without growing.
  void Reserve(size_t count);
  // The slot holding the name, or the empty slot where it would go.
  size_t Probe(std::string_view name, uint32_t hash) const;

  NameOf nameOf_;
  // Each slot: the name's hash in the high half, its value plus one in the low half (0: empty).
  // Small slots keep the probes in cache; names are compared only on equal hashes.
  std::vector<uint64_t> slots_;  // a power of two in size, at most half full
  size_t count_ = 0;
};

}  // namespace machine::hostfs
