// The machine's linear memory (a host region reserved once, mapped page by page, the first
// 64 KiB never) and its descriptor table, with the task's Memory view over both.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/memory.h"

namespace machine::memory {

using platform::Descriptor;
using platform::FarPtr;
using platform::LinearAddr;
using platform::SegmentKind;

class AddressSpace {
 public:
  static constexpr uint32_t kDefaultSize = 64u << 20;

  explicit AddressSpace(uint32_t size = kDefaultSize);
  ~AddressSpace();
  AddressSpace(const AddressSpace&) = delete;
  AddressSpace& operator=(const AddressSpace&) = delete;

  platform::Memory& View() { return view_; }
  const platform::Memory& View() const { return view_; }
  uint32_t Size() const { return size_; }

  // Maps a zero-filled region of whole pages; 0 when no room is left.
  LinearAddr MapRegion(uint32_t size);
  // Unmaps a region given by MapRegion; its contents are gone.
  void UnmapRegion(LinearAddr start, uint32_t size);
  uint32_t MappedPages() const { return mappedPages_; }

  // A selector for [base, base + limit]; 0 when the table is full.
  uint16_t AllocateSelector(LinearAddr base, uint32_t limit, SegmentKind kind);
  void FreeSelector(uint16_t selector);
  const Descriptor& DescriptorOf(uint16_t selector) const { return view_.DescriptorOf(selector); }
  uint32_t LimitOf(uint16_t selector) const { return segments_[selector].limit; }
  uint32_t SelectorsInUse() const { return selectorsInUse_; }

  // A mapped region with one selector over it (size 1 to 65536 bytes); nil when out of room.
  FarPtr AllocateSegment(uint32_t size, SegmentKind kind);
  void FreeSegment(uint16_t selector);

 private:
  static uint32_t PagesFor(uint32_t size) {
    return (size + platform::kPageSize - 1) / platform::kPageSize;
  }

  uint8_t* base_;
  uint32_t size_;
  std::vector<uint8_t> pageMapped_;
  uint32_t mappedPages_ = 0;
  uint32_t pageHint_;
  // The limit and kind of each selector's segment, from which its descriptor is made.
  struct Segment {
    uint32_t limit = 0;
    SegmentKind kind = SegmentKind::Free;
  };
  void Describe(uint16_t selector, Segment segment, LinearAddr base);

  std::vector<Descriptor> descriptors_;  // indexed by selector, as Memory reads them
  std::vector<Segment> segments_;        // indexed by selector too
  uint32_t selectorHint_ = 1;
  uint32_t selectorsInUse_ = 0;
  platform::Memory view_;
};

}  // namespace machine::memory
