#include "machine/hostfs/short_name.h"

#include <algorithm>
#include <cstring>

#include "machine/hostfs/case_fold.h"
#include "machine/hostfs/parallel_for.h"
#include "machine/text/utf8.h"
#include "platform/fault.h"

namespace machine::hostfs {
namespace {

// Characters an 8.3 name may hold besides letters and digits.
bool IsShortNameChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  static constexpr std::string_view kExtra = "!#$%&'()-@^_`{}~";
  return kExtra.find(static_cast<char>(c)) != std::string_view::npos;
}

// What an 8.3 name holds for the character `ch` (not ASCII), in the OEM page: its upper case,
// when the OEM page has that and the ANSI page has both, so the short name reaches the program
// as it is made. `exact`: only when that upper case is the one the name's case folding gives, as
// a name that is its own short form needs.
std::optional<text::CodePage::Code> OemShortChar(const text::CodePage& codePage, char32_t ch,
                                                 bool exact) {
  const std::optional<text::CodePage::Code> code = codePage.OemUpper(ch);
  if (!code || !codePage.AnsiHolds(ch)) return std::nullopt;
  const std::string upper = codePage.OemToHost(code->View());
  const text::Decoded d = text::DecodeOne(upper);
  if (!d.valid || d.length != upper.size() || !codePage.AnsiHolds(d.ch)) return std::nullopt;
  if (exact) {
    std::string own;
    text::AppendUtf8(own, ch);
    if (FoldCase(own) != upper) return std::nullopt;
  }
  return code;
}

// What an alias is made from: up to six cleaned bytes (OEM) of the name before the last period
// and up to three after it. Ten bytes, which with a hash fit where the alias will be.
struct AliasBasis {
  char name[6];
  char ext[3];
  uint8_t sizes = 0;  // the name's in the low nibble, the extension's in the high one
  size_t NameSize() const { return sizes & 0xF; }
  size_t ExtSize() const { return sizes >> 4; }
  std::string_view Name() const { return {name, NameSize()}; }
  std::string_view Ext() const { return {ext, ExtSize()}; }
};

// Upper case, in the OEM page; a character an 8.3 name cannot hold is one '_', and so is each
// ill-formed part of UTF-8 (a stray byte); spaces and periods are dropped. At most `room` bytes,
// a double-byte character never cut; their count.
uint8_t CleanForAlias(std::string_view part, const text::CodePage& codePage, char* out,
                      uint8_t room) {
  uint8_t n = 0;
  while (!part.empty() && n < room) {
    const text::Decoded d = text::DecodeOne(part);
    part.remove_prefix(d.length);
    if (d.ch == ' ' || d.ch == '.') continue;
    if (d.ch < 0x80) {
      const bool kept = IsShortNameChar(static_cast<unsigned char>(d.ch));
      out[n++] = kept ? AsciiUpper(static_cast<char>(d.ch)) : '_';
      continue;
    }
    const std::optional<text::CodePage::Code> code =
        d.valid ? OemShortChar(codePage, d.ch, false) : std::nullopt;
    if (!code) {
      out[n++] = '_';
    } else if (code->size <= room - n) {
      std::copy_n(code->bytes, code->size, out + n);
      n += code->size;
    } else {
      break;
    }
  }
  return n;
}

// The longest start of OEM text of at most `maxBytes` bytes that cuts no double-byte character.
size_t WholeCharsWithin(const text::CodePage& codePage, std::string_view oem, size_t maxBytes) {
  size_t at = 0;
  while (at < oem.size()) {
    const size_t next = at + (codePage.OemLead(static_cast<unsigned char>(oem[at])) ? 2 : 1);
    if (next > maxBytes) break;
    at = next;
  }
  return at;
}

AliasBasis MakeAliasBasis(std::string_view longName, const text::CodePage& codePage) {
  const size_t first = longName.find_first_not_of('.');
  const std::string_view name =
      first == std::string_view::npos ? std::string_view{} : longName.substr(first);
  const size_t dot = name.rfind('.');
  AliasBasis basis;
  uint8_t nameSize = CleanForAlias(name.substr(0, dot), codePage, basis.name, sizeof basis.name);
  uint8_t extSize = 0;
  if (dot != std::string_view::npos) {
    extSize = CleanForAlias(name.substr(dot + 1), codePage, basis.ext, sizeof basis.ext);
  }
  if (nameSize == 0) basis.name[nameSize++] = '_';
  basis.sizes = static_cast<uint8_t>(nameSize | extSize << 4);
  return basis;
}

// An alias is tried in these forms, each only once the ones before are taken: BASIS~1 to ~4;
// then two basis characters, four hex digits of a hash of the long name and ~1 to ~9, for
// kHashes differently salted hashes; then X~NNNNNN, the first basis character and a count in six
// base-36 digits, per first character and extension. The count has room for more entries than a
// folder index holds (their names take at most 2 GiB), so every entry gets an alias.
constexpr uint32_t kNumbered = 4;
constexpr uint32_t kHashes = 4;
constexpr uint32_t kCountDigits = 6;
constexpr uint32_t kCounted = 36u * 36 * 36 * 36 * 36 * 36;

uint32_t HashName(std::string_view name, uint32_t salt) {
  uint32_t h = 2166136261u ^ (salt * 0x9E3779B9u);
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return (h ^ h >> 16) & 0xFFFF;
}

// One candidate alias, written in place: at most six basis characters, '~', a digit and a
// three-letter extension, or one character, '~', six digits and the extension.
class Candidate {
 public:
  // BASIS~n, n from 1 to kNumbered.
  static Candidate Numbered(const AliasBasis& basis, uint32_t n) {
    return Candidate().Put(basis.Name()).Put('~').Put(static_cast<char>('0' + n)).Ext(basis);
  }
  // XXhhhh~n, n from 1 to 9; `lead` is the bytes of XX, two single-byte characters or one
  // double-byte one.
  static Candidate Hashed(const AliasBasis& basis, size_t lead, uint32_t hash, uint32_t n) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    Candidate c;
    c.Put(basis.Name().substr(0, lead));
    for (int shift = 12; shift >= 0; shift -= 4) c.Put(kHex[hash >> shift & 0xF]);
    return c.Put('~').Put(static_cast<char>('0' + n)).Ext(basis);
  }
  // X~NNNNNN, count below kCounted; X is `first`.
  static Candidate Counted(const AliasBasis& basis, char first, uint32_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    Candidate c;
    c.Put(first).Put('~');
    char digits[kCountDigits];
    for (uint32_t i = kCountDigits; i-- > 0; count /= 36) digits[i] = kDigits[count % 36];
    return c.Put({digits, kCountDigits}).Ext(basis);
  }
  std::string_view Text() const { return {text_, size_}; }

 private:
  Candidate& Put(std::string_view part) {
    std::copy(part.begin(), part.end(), text_ + size_);
    size_ += part.size();
    return *this;
  }
  Candidate& Put(char c) { return Put(std::string_view(&c, 1)); }
  Candidate& Ext(const AliasBasis& basis) {
    return basis.ExtSize() == 0 ? *this : Put('.').Put(basis.Ext());
  }

  char text_[12];
  size_t size_ = 0;
};

}  // namespace

bool IsLegal83(std::string_view name, const text::CodePage& codePage) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  // The bytes of `part` in the OEM page; none when a character is no 8.3 name's, or past `limit`.
  const auto oemSize = [&](std::string_view part, size_t limit) -> std::optional<size_t> {
    size_t size = 0;
    while (!part.empty()) {
      if (size > limit) return std::nullopt;
      const auto lead = static_cast<unsigned char>(part[0]);
      if (lead < 0x80) {
        if (!IsShortNameChar(lead)) return std::nullopt;
        ++size;
        part.remove_prefix(1);
        continue;
      }
      const text::Decoded d = text::DecodeOne(part);
      const std::optional<text::CodePage::Code> code =
          d.valid ? OemShortChar(codePage, d.ch, true) : std::nullopt;
      if (!code) return std::nullopt;
      size += code->size;
      part.remove_prefix(d.length);
    }
    return size;
  };
  if (base.empty() || (dot != std::string_view::npos && ext.empty())) return false;
  const std::optional<size_t> baseSize = oemSize(base, 8), extSize = oemSize(ext, 3);
  return baseSize && extSize && *baseSize <= 8 && *extSize <= 3;
}

ShortNames AssignShortNames(size_t count, const std::function<ShortNameInput(size_t)>& inputOf,
                            const text::CodePage& codePage) {
  ShortNames names;
  names.names_.resize(count);
  ShortKeyTable& taken = names.entryOf_;
  taken.Reserve(count);
  // Only an ASCII name may be put from several threads at once.
  const auto put = [&](size_t i, std::string_view text, bool generated) {
    ShortNames::Name& name = names.names_[i];
    const bool wide = !IsAsciiText(text);
    if (wide) {
      const auto index = static_cast<uint32_t>(names.wide_.size());
      names.wide_.emplace_back(text);
      std::memcpy(name.text, &index, sizeof index);
    } else {
      std::copy(text.begin(), text.end(), name.text);
    }
    name.sizeAndGenerated =
        static_cast<uint8_t>((wide ? 0 : text.size()) | (generated ? ShortNames::kGenerated : 0) |
                             (wide ? ShortNames::kWide : 0));
  };
  constexpr size_t kChunk = 4096;
  const unsigned threads = WorkersFor(count, kChunk);
  // Names that are their own short form claim it before any alias is made, so no alias can
  // take it. Such a name outside ASCII is its folded form, put in order afterwards.
  constexpr uint8_t kLegalWide = 2;
  std::vector<uint8_t> legal(count);
  ParallelFor(count, kChunk, threads, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const std::string_view name = inputOf(i).name;
      legal[i] = IsLegal83(name, codePage);
      if (legal[i] && !IsAsciiText(name)) legal[i] = kLegalWide;
      if (legal[i] == 1) put(i, AsciiUpperText(name), false);
    }
  });
  size_t waiting = 0;
  for (size_t i = 0; i < count; ++i) {
    if (legal[i] == kLegalWide) put(i, FoldCase(inputOf(i).name), false);
    if (legal[i] && !taken.Insert(names[i], static_cast<uint32_t>(i))) legal[i] = 0;
    waiting += !legal[i];
  }
  // An entry waiting for its alias, by age. What its candidates are made of is worked out for
  // every such entry at once (by a few threads for a large folder) and kept in the place its
  // alias will take, till then unused.
  struct Pending {
    uint64_t order, tieBreak;
    uint32_t at;
  };
  static_assert(sizeof(Pending) == 24, "a million entries wait for aliases in 24 MB");
  struct Makings {
    AliasBasis basis;
    uint16_t hash;  // HashName of the long name, unsalted
  };
  static_assert(sizeof(Makings) <= sizeof(ShortNames::Name::text));
  std::vector<Pending> pending(waiting);
  for (size_t i = 0, k = 0; i < count; ++i) {
    if (!legal[i]) pending[k++].at = static_cast<uint32_t>(i);
  }
  legal = {};
  ParallelFor(waiting, kChunk, WorkersFor(waiting, kChunk), [&](size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) {
      Pending& p = pending[k];
      const ShortNameInput e = inputOf(p.at);
      p.order = e.order;
      p.tieBreak = e.tieBreak;
      const Makings makings{MakeAliasBasis(e.name, codePage),
                            static_cast<uint16_t>(HashName(e.name, 0))};
      std::memcpy(names.names_[p.at].text, &makings, sizeof makings);
    }
  });
  // Aliases go to the oldest entries first.
  ParallelSort(pending, threads, [&](const Pending& x, const Pending& y) {
    if (x.order != y.order) return x.order < y.order;
    if (x.tieBreak != y.tieBreak) return x.tieBreak < y.tieBreak;
    return inputOf(x.at).name < inputOf(y.at).name;
  });
  // The numbered and counted forms do not depend on the long name: where one is taken, it stays
  // taken for every younger entry of that basis, so each basis remembers where to go on.
  ShortKeyTable nextNumbered;  // by basis and extension ("PROGRA.TXT")
  ShortKeyTable nextCounted;   // by first basis character and extension ("P.TXT")
  const auto keyOf = [](std::string_view name, const AliasBasis& basis, char* key) {
    size_t size = std::copy(name.begin(), name.end(), key) - key;
    if (basis.ExtSize() > 0) {
      key[size++] = '.';
      size = std::copy_n(basis.ext, basis.ExtSize(), key + size) - key;
    }
    return std::string_view(key, size);
  };
  for (const Pending& p : pending) {
    Makings makings;
    std::memcpy(&makings, names.names_[p.at].text, sizeof makings);
    const AliasBasis& basis = makings.basis;
    const auto give = [&](const Candidate& candidate) {
      const std::string_view oem = candidate.Text();
      const std::string host = IsAsciiText(oem) ? std::string(oem) : codePage.OemToHost(oem);
      if (!taken.Insert(host, p.at)) return false;
      put(p.at, host, true);
      return true;
    };
    char key[sizeof(AliasBasis::name) + 1 + sizeof(AliasBasis::ext)];
    bool given = false;
    uint32_t& numbered = *nextNumbered.TryEmplace(keyOf(basis.Name(), basis, key), 0).first;
    for (; numbered < kNumbered && !given; ++numbered) {
      given = give(Candidate::Numbered(basis, numbered + 1));
    }
    const size_t hashLead = WholeCharsWithin(codePage, basis.Name(), 2);
    for (uint32_t salt = 0; salt < kHashes && !given; ++salt) {
      const uint32_t hash = salt == 0 ? makings.hash : HashName(inputOf(p.at).name, salt);
      for (uint32_t n = 1; n <= 9 && !given; ++n) {
        given = give(Candidate::Hashed(basis, hashLead, hash, n));
      }
    }
    if (given) continue;
    // A double-byte first character leaves no room for the count: '_' stands in for it.
    const char first = WholeCharsWithin(codePage, basis.Name(), 1) == 1 ? basis.name[0] : '_';
    uint32_t& counted = *nextCounted.TryEmplace(keyOf({&first, 1}, basis, key), 0).first;
    for (; counted < kCounted && !given; ++counted) {
      given = give(Candidate::Counted(basis, first, counted));
    }
    if (!given) {
      platform::RaiseFault("a folder has more entries than 8.3 aliases of one form can tell apart");
    }
  }
  return names;
}

}  // namespace machine::hostfs
