#include "machine/hostfs/short_key_table.h"

#include <cstring>

#include "platform/fault.h"

namespace machine::hostfs {

ShortKeyTable::Key ShortKeyTable::Pack(std::string_view key) {
  unsigned char bytes[16] = {};
  std::memcpy(bytes, key.data(), key.size());
  bytes[15] = static_cast<unsigned char>(key.size());
  Key packed;
  std::memcpy(&packed.lo, bytes, 8);
  std::memcpy(&packed.hi, bytes + 8, 8);
  return packed;
}

uint64_t ShortKeyTable::Hash(const Key& key) {
  uint64_t h = key.lo * 0x9E3779B97F4A7C15u ^ key.hi;
  h *= 0xBF58476D1CE4E5B9u;
  return h ^ h >> 31;
}

void ShortKeyTable::Reserve(size_t count) {
  size_t size = 16;
  while (size < count * 2) size *= 2;
  if (size <= keys_.size()) return;
  std::vector<Key> keys(size);
  std::vector<uint32_t> values(size);
  keys.swap(keys_);
  values.swap(values_);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].hi == 0) continue;
    const size_t at = Probe(keys[i]);
    keys_[at] = keys[i];
    values_[at] = values[i];
  }
}

size_t ShortKeyTable::Probe(const Key& key) const {
  const size_t mask = keys_.size() - 1;
  for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
    if (keys_[i].hi == 0 || keys_[i] == key) return i;
  }
}

std::pair<uint32_t*, bool> ShortKeyTable::TryEmplace(std::string_view key, uint32_t value) {
  if (key.empty() || key.size() > kMaxKey) {
    platform::RaiseFault("a short-name table was given a key of " + std::to_string(key.size()) +
                         " bytes");
  }
  if ((used_ + 1) * 2 > keys_.size()) Reserve(used_ + 1);
  const Key packed = Pack(key);
  const size_t at = Probe(packed);
  if (keys_[at].hi != 0) return {&values_[at], false};
  keys_[at] = packed;
  values_[at] = value;
  ++used_;
  return {&values_[at], true};
}

std::optional<uint32_t> ShortKeyTable::Find(std::string_view key) const {
  if (keys_.empty() || key.empty() || key.size() > kMaxKey) return std::nullopt;
  const Key packed = Pack(key);
  const size_t at = Probe(packed);
  if (keys_[at].hi == 0) return std::nullopt;
  return values_[at];
}

}  // namespace machine::hostfs
