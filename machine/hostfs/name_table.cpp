#include "machine/hostfs/name_table.h"

#include <functional>

namespace machine::hostfs {

uint32_t NameTable::Hash(std::string_view name) {
  const size_t h = std::hash<std::string_view>{}(name);
  return static_cast<uint32_t>(h ^ h >> 32);
}

void NameTable::Reserve(size_t count) {
  size_t size = 16;
  while (size < count * 2) size *= 2;
  if (size <= slots_.size()) return;
  slots_.assign(size, 0);
  for (uint32_t i = 0; i < names_.size(); ++i) {
    const uint32_t hash = Hash(names_[i]);
    slots_[Probe(names_[i], hash)] = uint64_t{hash} << 32 | (i + 1);
  }
  names_.reserve(count);
  values_.reserve(count);
}

size_t NameTable::Probe(std::string_view name, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint64_t slot = slots_[i];
    if (slot == 0) return i;
    if (slot >> 32 == hash && names_[(slot & 0xFFFFFFFF) - 1] == name) return i;
  }
}

bool NameTable::Insert(std::string_view name, uint32_t value) {
  if ((names_.size() + 1) * 2 > slots_.size()) Reserve(slots_.size() + 1);
  const uint32_t hash = Hash(name);
  const size_t at = Probe(name, hash);
  if (slots_[at] != 0) return false;
  names_.push_back(name);
  values_.push_back(value);
  slots_[at] = uint64_t{hash} << 32 | names_.size();
  return true;
}

std::optional<uint32_t> NameTable::Find(std::string_view name) const {
  if (slots_.empty()) return std::nullopt;
  const uint64_t slot = slots_[Probe(name, Hash(name))];
  if (slot == 0) return std::nullopt;
  return values_[(slot & 0xFFFFFFFF) - 1];
}

}  // namespace machine::hostfs
