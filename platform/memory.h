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

struct Descriptor {
  uint32_t base = 0;
  uint32_t limit = 0;  // offset of the last byte in the segment
  SegmentKind kind = SegmentKind::Free;
};

inline constexpr uint32_t kPageSize = 4096;
inline constexpr uint32_t kDescriptorCount = 8192;

// Selectors are LDT selectors with RPL 3, as a Windows task sees them: index << 3 | 7.
constexpr uint16_t SelectorOfIndex(uint32_t index) {
  return static_cast<uint16_t>(index << 3 | 7);
}
constexpr uint32_t IndexOfSelector(uint16_t selector) {
  return selector >> 3;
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
  uint32_t size() const { return count_; }

 private:
  friend class Memory;
  Words(uint8_t* host, uint32_t count) : host_(host), count_(count) {}
  uint8_t* At(uint32_t i) const {
    if (i >= count_) OutOfRange(i, count_);
    return host_ + 4 * i;
  }
  [[noreturn]] static void OutOfRange(uint32_t i, uint32_t count);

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
    const Descriptor* d = DataDescriptor(p.Selector());
    if (d == nullptr || !FitsLimit(*d, p.Offset(), size)) FaultAt(p, size);
    return d->base + p.Offset();
  }
  bool CanTranslate(FarPtr p, uint32_t size) const {
    const Descriptor* d = DataDescriptor(p.Selector());
    return d != nullptr && FitsLimit(*d, p.Offset(), size);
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
  const Descriptor& DescriptorOf(uint16_t selector) const {
    return descriptors_[IndexOfSelector(selector) % kDescriptorCount];
  }

  // Linear address 0 and the first 64 KiB are never mapped.
  static constexpr LinearAddr kFirstMapped = 0x10000;

 private:
  const Descriptor* DataDescriptor(uint16_t selector) const {
    if ((selector & 7) != 7) return nullptr;
    const uint32_t index = IndexOfSelector(selector);
    if (index >= kDescriptorCount) return nullptr;
    const Descriptor* d = &descriptors_[index];
    return d->kind == SegmentKind::Data ? d : nullptr;
  }
  static bool FitsLimit(const Descriptor& d, uint16_t offset, uint32_t size) {
    return size == 0 ? offset <= d.limit + 1 : offset <= d.limit && size - 1 <= d.limit - offset;
  }
  [[noreturn]] void FaultAt(FarPtr p, uint32_t size) const;

  uint8_t* base_;
  uint32_t size_;
  const uint8_t* pageMapped_;
  const Descriptor* descriptors_;
};

}  // namespace platform
