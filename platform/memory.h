// The task's view of the machine's memory: one linear address space and the selectors that map
// 16:16 far pointers into it. Far accesses fault on a bad pointer (the task ends); linear
// accesses, used by the 32-bit side, report a bad address as a result.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/far_ptr.h"
#include "platform/fault.h"

namespace platform {

enum class SegmentKind : uint8_t { Free = 0, Data = 1, Code = 2 };

// What a far access reads of a segment, 8 bytes, so that a selector indexes the table in one
// addressing step. The limit and kind behind it are the address space's bookkeeping.
struct Descriptor {
  uint32_t base = 0;
  // limit + 2 for a data segment, 0 for any other (free ones included): `n` bytes at offset `o`
  // are data inside the segment exactly when o + n < dataEnd, one compare for kind and limit.
  uint32_t dataEnd = 0;

  static constexpr Descriptor Data(uint32_t base, uint32_t limit) {
    // A limit too high for limit + 2 ends a byte early, which no 16-bit offset reaches anyway.
    return Descriptor{base, limit >= 0xFFFFFFFEu ? 0xFFFFFFFFu : limit + 2};
  }
};
static_assert(sizeof(Descriptor) == 8, "a selector indexes the table with a scaled address");

// The null selector's descriptor: an object of no bytes at offset 0, at linear 0. The far nil
// translates to the linear nil without a test of its own, and any byte through it faults.
inline constexpr Descriptor kNullDescriptor{0, 1};

inline constexpr uint32_t kPageSize = 4096;
inline constexpr uint32_t kDescriptorCount = 8192;
// The descriptor table is indexed by the whole selector, so that finding a far pointer's segment
// is one load: the task's selector for LDT index i holds descriptor i, and the seven other
// selectors with that index (another RPL, or the GDT) hold a free one.
inline constexpr uint32_t kSelectorCount = 0x10000;

// Selectors are LDT selectors with RPL 3, as a Windows task sees them: index << 3 | 7.
constexpr uint16_t SelectorOfIndex(uint32_t index) {
  return static_cast<uint16_t>(index << 3 | 7);
}

// Stores `value` at `at` as one 32-bit store that the compiler keeps apart from its neighbours,
// for a word that is read back on its own soon: a load is surely forwarded only from a store
// that starts where it does (AMD's optimization guides list a later part of a wider store as a
// case that is not), and the compiler would merge neighbouring stores into vector ones. The
// empty asm is a compiler barrier only; it costs no instruction.
inline void StoreWordApart(uint8_t* at, uint32_t value) {
  std::memcpy(at, &value, 4);
  asm("" ::: "memory");
}

// A run of 32-bit words at a far pointer, translated and checked once, for code that works on
// several slots of one block in a row. It holds for one operation: a block that moves or is
// freed leaves it behind.
class Words {
 public:
  uint32_t Get(uint32_t i) const {
    uint32_t value;
    std::memcpy(&value, At(i), 4);
    return value;
  }
  void Set(uint32_t i, uint32_t value) { std::memcpy(At(i), &value, 4); }
  // Set with StoreWordApart, for a word read back on its own soon.
  void SetApart(uint32_t i, uint32_t value) { StoreWordApart(At(i), value); }
  uint32_t size() const { return count_; }
  // The words from `first` on.
  Words From(uint32_t first) const {
    if (first > count_) OutOfRange(first, count_);
    return Words(host_ + size_t{4} * first, count_ - first);
  }
  // The host address of word 0, unchecked past the run, as Memory::HostPointer: for the
  // machine's own fast paths.
  uint8_t* HostAddress() const { return host_; }

 private:
  friend class Memory;
  friend class Cpu;
  Words(uint8_t* host, uint32_t count) : host_(host), count_(count) {}
  uint8_t* At(uint32_t i) const {
    if (i >= count_) OutOfRange(i, count_);
    return host_ + size_t{4} * i;
  }
  [[noreturn, gnu::cold]] static void OutOfRange(uint32_t i, uint32_t count);

  uint8_t* host_;
  uint32_t count_;
};

class Memory {
 public:
  Memory(uint8_t* base, uint32_t size, const uint8_t* pageMapped, const Descriptor* descriptors)
      : base_(base), size_(size), pageMapped_(pageMapped), descriptors_(descriptors) {}
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  // --- far (16:16) side -------------------------------------------------------------------

  // The linear address of an object of `size` bytes at `p`; faults unless the selector is a
  // data selector and the whole object lies inside its limit.
  LinearAddr Translate(FarPtr p, uint32_t size) const {
    if (!HoldsData(p, size)) [[unlikely]]
      FaultAt(p, size);
    return descriptors_[p.Selector()].base + p.Offset();
  }

  void Read(FarPtr p, void* dst, uint32_t n) const {
    if (n != 0) std::memcpy(dst, base_ + Translate(p, n), n);
  }
  void Write(FarPtr p, const void* src, uint32_t n) {
    if (n != 0) std::memcpy(base_ + Translate(p, n), src, n);
  }
  void Fill(FarPtr p, uint8_t value, uint32_t n) {
    if (n != 0) std::memset(base_ + Translate(p, n), value, n);
  }

  template <class T>
  T Load(FarPtr p) const {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    Read(p, &value, sizeof(T));
    return value;
  }
  template <class T>
  void Store(FarPtr p, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    Write(p, &value, sizeof(T));
  }

  // `count` 32-bit words at p; faults unless they all lie inside the segment.
  Words WordsAt(FarPtr p, uint32_t count) { return Words(base_ + Translate(p, 4 * count), count); }
  // Record `index` of a table of `words`-word records at p; faults unless it lies inside the
  // segment. The index counts whole: one past the segment faults rather than wrapping round.
  Words RecordWords(FarPtr table, uint32_t index, uint32_t words) {
    const uint64_t offset = uint64_t{table.Offset()} + uint64_t{index} * 4 * words;
    const Descriptor& d = descriptors_[table.Selector()];
    if (offset + uint64_t{4} * words >= d.dataEnd) [[unlikely]]
      FaultAt(FarPtr(table.Selector(), static_cast<uint16_t>(offset)), 4 * words);
    return Words(base_ + d.base + offset, words);
  }
  // Translates in place the far pointers in the words of `run` that `mask` marks (bit k for word
  // k; bits past the run mean nothing), each as Translate(p, 0) does; nil stays 0.
  [[gnu::always_inline]] void TranslateWords(Words run, uint32_t mask) const {
    if (mask != 0) TranslateMarked(run, mask);
  }

  // A zero-terminated string at p; faults unless its zero lies inside the segment.
  uint32_t StringLength(FarPtr p) const;
  std::string ReadString(FarPtr p) const;
  // Writes s and a terminating zero; faults when they do not fit the segment.
  void WriteString(FarPtr p, std::string_view s);

  // --- linear side ---------------------------------------------------------------------------

  bool LinearOk(LinearAddr a, uint32_t n) const {
    if (a < kFirstMapped || a > size_ || n > size_ - a) return false;
    if (n == 0) return true;
    for (uint32_t page = a / kPageSize, last = (a + n - 1) / kPageSize; page <= last; ++page)
      if (!pageMapped_[page]) return false;
    return true;
  }
  bool ReadLinear(LinearAddr a, void* dst, uint32_t n) const {
    if (!LinearOk(a, n)) return false;
    if (n != 0) std::memcpy(dst, base_ + a, n);
    return true;
  }
  bool WriteLinear(LinearAddr a, const void* src, uint32_t n) {
    if (!LinearOk(a, n)) return false;
    if (n != 0) std::memcpy(base_ + a, src, n);
    return true;
  }
  template <class T>
  bool LoadLinear(LinearAddr a, T& out) const {
    static_assert(std::is_trivially_copyable_v<T>);
    return ReadLinear(a, &out, sizeof(T));
  }
  template <class T>
  bool StoreLinear(LinearAddr a, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return WriteLinear(a, &value, sizeof(T));
  }
  // A zero-terminated string at a; false unless its zero lies in mapped memory within `max`
  // characters.
  bool ReadLinearString(LinearAddr a, std::string& out, uint32_t max = 1u << 20) const;

  // The host address of linear memory, unchecked. For the machine's own fast paths (the stack);
  // nothing of the program uses it.
  uint8_t* HostPointer(LinearAddr a) const { return base_ + a; }
  // The descriptor `selector` names; a free one for a selector that is not the task's.
  const Descriptor& DescriptorOf(uint16_t selector) const { return descriptors_[selector]; }

  // Linear address 0 and the first 64 KiB are never mapped.
  static constexpr LinearAddr kFirstMapped = 0x10000;

 private:
  // Whether `size` bytes at p lie inside a data segment.
  bool HoldsData(FarPtr p, uint32_t size) const {
    return uint64_t{p.Offset()} + size < descriptors_[p.Selector()].dataEnd;
  }
  // TranslateWords for a mask that is not 0; inline, so that its caller keeps nothing across it.
  [[gnu::always_inline]] inline void TranslateMarked(Words run, uint32_t mask) const;
  // Translates the word at `word` in place with the descriptor table `table`; nil stays 0, as the
  // null selector's descriptor holds exactly the empty object at offset 0.
  void TranslateWord(const Descriptor* table, uint8_t* word) const {
    uint32_t value;
    std::memcpy(&value, word, 4);
    const FarPtr p(value);
    const Descriptor& d = table[p.Selector()];
    if (p.Offset() >= d.dataEnd) [[unlikely]]
      FaultAt(p, 0);
    value = d.base + p.Offset();
    std::memcpy(word, &value, 4);
  }
  [[noreturn, gnu::cold]] void FaultAt(FarPtr p, uint32_t size) const;

  uint8_t* base_;
  uint32_t size_;
  const uint8_t* pageMapped_;
  const Descriptor* descriptors_;  // kSelectorCount of them
};

inline void Memory::TranslateMarked(Words run, uint32_t mask) const {
  uint8_t* const words = run.HostAddress();
  // Read once: the stores into the words could alias the member.
  const Descriptor* const table = descriptors_;
  const auto TranslateIfMarked = [&](uint32_t k) {
    if ((mask >> k & 1) != 0) TranslateWord(table, words + size_t{4} * k);
  };
  // Word by word from the last down, entered at the run's length: each word's test is a branch
  // of its own, which for one procedure goes the same way on every call and so is predicted,
  // and no word's address waits for the mask. (A loop over the set bits mispredicts its exit
  // and makes each address wait for the mask.) Past 16 words, rare, a loop does.
  uint32_t n = run.size();
  if (n > 16) [[unlikely]] {
    for (uint32_t k = n < 32 ? n : 32; k > 16; --k) TranslateIfMarked(k - 1);
    n = 16;
  }
  switch (n) {
    case 16:
      TranslateIfMarked(15);
      [[fallthrough]];
    case 15:
      TranslateIfMarked(14);
      [[fallthrough]];
    case 14:
      TranslateIfMarked(13);
      [[fallthrough]];
    case 13:
      TranslateIfMarked(12);
      [[fallthrough]];
    case 12:
      TranslateIfMarked(11);
      [[fallthrough]];
    case 11:
      TranslateIfMarked(10);
      [[fallthrough]];
    case 10:
      TranslateIfMarked(9);
      [[fallthrough]];
    case 9:
      TranslateIfMarked(8);
      [[fallthrough]];
    case 8:
      TranslateIfMarked(7);
      [[fallthrough]];
    case 7:
      TranslateIfMarked(6);
      [[fallthrough]];
    case 6:
      TranslateIfMarked(5);
      [[fallthrough]];
    case 5:
      TranslateIfMarked(4);
      [[fallthrough]];
    case 4:
      TranslateIfMarked(3);
      [[fallthrough]];
    case 3:
      TranslateIfMarked(2);
      [[fallthrough]];
    case 2:
      TranslateIfMarked(1);
      [[fallthrough]];
    case 1:
      TranslateIfMarked(0);
      [[fallthrough]];
    default:
      break;
  }
}

}  // namespace platform
