#include "machine/hostfs/name_table.h"

namespace machine::hostfs {

uint32_t NameTable::Hash(std::string_view name) {
  const size_t h = std::hash<std::string_view>{}(name);
  return static_cast<uint32_t>(h ^ h >> 32);
}

void NameTable::Reserve(size_t count) {
  size_t size = 16;
  while (size < count * 2) size *= 2;
  if (size <= slots_.size()) return;
  std::vector<uint64_t> old(size, 0);
  old.swap(slots_);
  for (const uint64_t slot : old) {
    if (slot == 0) continue;
    const std::string_view name = nameOf_(static_cast<uint32_t>(slot) - 1);
    slots_[Probe(name, static_cast<uint32_t>(slot >> 32))] = slot;
  }
}

size_t NameTable::Probe(std::string_view name, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint64_t slot = slots_[i];
    if (slot == 0) return i;
    if (slot >> 32 == hash && nameOf_(static_cast<uint32_t>(slot) - 1) == name) return i;
  }
}

void NameTable::InsertEach(uint32_t count) {
  Reserve(count_ + count);
  const size_t mask = slots_.size() - 1;
  constexpr uint32_t kAhead = 16;  // a power of two: the ring of hashes taken ahead
  uint32_t ahead[kAhead];
  const auto hashAhead = [&](uint32_t value) {
    const uint32_t hash = Hash(nameOf_(value));
    __builtin_prefetch(&slots_[hash & mask]);
    ahead[value % kAhead] = hash;
  };
  for (uint32_t value = 0; value < count && value < kAhead; ++value) hashAhead(value);
  for (uint32_t value = 0; value < count; ++value) {
    const uint32_t hash = ahead[value % kAhead];
    const size_t at = Probe(nameOf_(value), hash);
    if (slots_[at] == 0) {
      slots_[at] = uint64_t{hash} << 32 | (uint64_t{value} + 1);
      ++count_;
    }
    if (value + kAhead < count) hashAhead(value + kAhead);
  }
}

std::optional<uint32_t> NameTable::Find(std::string_view name) const {
  if (slots_.empty()) return std::nullopt;
  const uint64_t slot = slots_[Probe(name, Hash(name))];
  if (slot == 0) return std::nullopt;
  return static_cast<uint32_t>(slot) - 1;
}

}  // namespace machine::hostfs
