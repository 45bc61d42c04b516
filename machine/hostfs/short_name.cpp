#include "machine/hostfs/short_name.h"
#include "machine/hostfs/case_fold.h"

#include <algorithm>

#include "machine/hostfs/name_table.h"

namespace machine::hostfs {
namespace {

// Characters an 8.3 name may hold besides letters and digits.
bool IsShortNameChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  static constexpr std::string_view kExtra = "!#$%&'()-@^_`{}~";
  return kExtra.find(static_cast<char>(c)) != std::string_view::npos;
}

// Upper case; a character an 8.3 name cannot hold is one '_' (a whole UTF-8 sequence counts as
// one character); spaces and periods are dropped.
std::string CleanForAlias(std::string_view part, size_t limit) {
  std::string out;
  for (size_t i = 0; i < part.size() && out.size() < limit; ++i) {
    const auto c = static_cast<unsigned char>(part[i]);
    if (c == ' ' || c == '.') continue;
    if (IsShortNameChar(c)) {
      out += UpperAscii(static_cast<char>(c));
      continue;
    }
    out += '_';
    if (c >= 0xC0) {  // skip the continuation bytes of this sequence
      while (i + 1 < part.size() && (static_cast<unsigned char>(part[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

// AliasCandidate's first forms, BASIS~1 to BASIS~4.
constexpr uint32_t kNumbered = 4;

uint32_t HashName(std::string_view name, uint32_t salt) {
  uint32_t h = 2166136261u ^ (salt * 0x9E3779B9u);
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return (h ^ h >> 16) & 0xFFFF;
}

}  // namespace

bool IsLegal83(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  const auto legal = [](char c) { return IsShortNameChar(static_cast<unsigned char>(c)); };
  return std::all_of(base.begin(), base.end(), legal) && std::all_of(ext.begin(), ext.end(), legal);
}

std::string Upper83(std::string_view name) {
  std::string out(name);
  std::transform(out.begin(), out.end(), out.begin(), UpperAscii);
  return out;
}

AliasBasis MakeAliasBasis(std::string_view longName) {
  const size_t first = longName.find_first_not_of('.');
  const std::string_view name =
      first == std::string_view::npos ? std::string_view{} : longName.substr(first);
  const size_t dot = name.rfind('.');
  AliasBasis basis;
  if (dot == std::string_view::npos) {
    basis.name = CleanForAlias(name, 6);
  } else {
    basis.name = CleanForAlias(name.substr(0, dot), 6);
    basis.ext = CleanForAlias(name.substr(dot + 1), 3);
  }
  if (basis.name.empty()) basis.name.push_back('_');
  return basis;
}

std::string AliasCandidate(const AliasBasis& basis, std::string_view longName, uint32_t k) {
  std::string alias;
  alias.reserve(12);
  if (k < kNumbered) {
    alias.append(basis.name, 0, 6).push_back('~');
    alias.push_back(static_cast<char>('1' + k));
  } else {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const uint32_t j = k - kNumbered, hash = HashName(longName, j / 9);
    alias.append(basis.name, 0, 2);
    for (int shift = 12; shift >= 0; shift -= 4) alias.push_back(kHex[hash >> shift & 0xF]);
    alias.push_back('~');
    alias.push_back(static_cast<char>('1' + j % 9));
  }
  if (!basis.ext.empty()) alias.append(".").append(basis.ext);
  return alias;
}

std::vector<ShortNameResult> AssignShortNames(const std::vector<ShortNameInput>& entries) {
  std::vector<ShortNameResult> result(entries.size());
  NameTable taken;  // views of the short names in `result`
  taken.Reserve(entries.size());
  // Names that are their own short form claim it before any alias is made, so no alias can
  // take it.
  std::vector<size_t> needAlias;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (IsLegal83(entries[i].name)) {
      result[i].shortName = Upper83(entries[i].name);
      if (taken.Insert(result[i].shortName, static_cast<uint32_t>(i))) continue;
      result[i].shortName.clear();
    }
    needAlias.push_back(i);
  }
  // Aliases go to the oldest entries first.
  struct Age {
    uint64_t order, tieBreak;
    size_t at;
  };
  std::vector<Age> ages;
  ages.reserve(needAlias.size());
  for (const size_t i : needAlias) ages.push_back({entries[i].order, entries[i].tieBreak, i});
  std::sort(ages.begin(), ages.end(), [&](const Age& x, const Age& y) {
    if (x.order != y.order) return x.order < y.order;
    if (x.tieBreak != y.tieBreak) return x.tieBreak < y.tieBreak;
    return entries[x.at].name < entries[y.at].name;
  });
  for (size_t k = 0; k < ages.size(); ++k) needAlias[k] = ages[k].at;
  // The numbered forms depend on the basis alone: where one is taken, it stays taken for every
  // younger entry of that basis, so each basis remembers where to go on.
  std::vector<std::string> bases;
  bases.reserve(needAlias.size());  // never moves, so the table's views stay valid
  std::vector<uint32_t> nextNumbered;
  NameTable basisNumbers;
  for (const size_t i : needAlias) {
    const AliasBasis basis = MakeAliasBasis(entries[i].name);
    bases.push_back(basis.name + '.' + basis.ext);
    if (basisNumbers.Insert(bases.back(), static_cast<uint32_t>(nextNumbered.size()))) {
      nextNumbered.push_back(0);
    }
    uint32_t& next = nextNumbered[*basisNumbers.Find(bases.back())];
    result[i].generated = true;
    for (uint32_t k = next;; ++k) {
      result[i].shortName = AliasCandidate(basis, entries[i].name, k);
      if (taken.Insert(result[i].shortName, static_cast<uint32_t>(i))) {
        next = std::min(k + 1, kNumbered);
        break;
      }
    }
  }
  return result;
}

}  // namespace machine::hostfs
