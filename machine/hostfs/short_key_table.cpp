#include "machine/hostfs/short_key_table.h"

#include <array>
#include <string>

namespace machine::hostfs {
namespace {

// The characters of a key, each a digit of base 53; 0 stands for a position left empty. Eight
// name positions and three extension positions: 53^11 < 2^64.
constexpr std::string_view kKeyChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'()-@^_`{}~";
constexpr uint64_t kBase = kKeyChars.size() + 1;
static_assert(kBase == 53);

constexpr std::array<uint8_t, 256> kDigit = [] {
  std::array<uint8_t, 256> digit{};
  for (size_t i = 0; i < kKeyChars.size(); ++i) {
    digit[static_cast<unsigned char>(kKeyChars[i])] = static_cast<uint8_t>(i + 1);
  }
  return digit;
}();

}  // namespace

std::optional<uint64_t> ShortKeyTable::Pack(std::string_view key) {
  const size_t dot = key.find('.');
  const std::string_view name = key.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view{} : key.substr(dot + 1);
  if (name.empty() || name.size() > 8 || ext.size() > 3) return std::nullopt;
  if (dot != std::string_view::npos && ext.empty()) return std::nullopt;
  uint64_t packed = 0;
  const auto put = [&](std::string_view part, size_t positions) {
    for (size_t i = 0; i < positions; ++i) {
      uint64_t d = 0;
      if (i < part.size()) {
        d = kDigit[static_cast<unsigned char>(part[i])];
        if (d == 0) return false;
      }
      packed = packed * kBase + d;
    }
    return true;
  };
  if (!put(name, 8) || !put(ext, 3)) return std::nullopt;
  return packed;
}

void ShortKeyTable::Reserve(size_t count) {
  size_t size = 16;
  unsigned bits = 4;
  while (size < count * 2) size *= 2, ++bits;
  if (size <= slots_.size()) return;
  std::vector<Slot> old(size);
  old.swap(slots_);
  shift_ = 64 - bits;
  for (const Slot& slot : old) {
    if (slot.Key() != 0) slots_[Probe(slot.Key())] = slot;
  }
}

size_t ShortKeyTable::Probe(uint64_t key) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = (key * 0x9E3779B97F4A7C15u) >> shift_;; i = (i + 1) & mask) {
    const uint64_t held = slots_[i].Key();
    if (held == 0 || held == key) return i;
  }
}

std::pair<uint32_t*, bool> ShortKeyTable::TryEmplace(std::string_view key, uint32_t value) {
  const std::optional<uint64_t> packed = Pack(key);
  if (!packed) {
    const auto [it, added] = unpacked_.try_emplace(std::string(key), value);
    return {&it->second, added};
  }
  if ((used_ + 1) * 2 > slots_.size()) Reserve(used_ + 1);
  Slot& slot = slots_[Probe(*packed)];
  if (slot.Key() != 0) return {&slot.value, false};
  slot = {static_cast<uint32_t>(*packed), static_cast<uint32_t>(*packed >> 32), value};
  ++used_;
  return {&slot.value, true};
}

std::optional<uint32_t> ShortKeyTable::Find(std::string_view key) const {
  const std::optional<uint64_t> packed = Pack(key);
  if (!packed) {
    const auto found = unpacked_.find(std::string(key));
    return found == unpacked_.end() ? std::nullopt : std::optional<uint32_t>(found->second);
  }
  if (slots_.empty()) return std::nullopt;
  const Slot& slot = slots_[Probe(*packed)];
  if (slot.Key() == 0) return std::nullopt;
  return slot.value;
}

}  // namespace machine::hostfs
