#include "machine/memory/address_space.h"

#include <sys/mman.h>

#include <cstring>
#include <string>

#include "platform/fault.h"

namespace machine::memory {

using platform::kDescriptorCount;
using platform::kPageSize;

namespace {

uint8_t* Reserve(uint32_t size) {
  void* region = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (region == MAP_FAILED) platform::RaiseFault("cannot reserve the machine's linear memory");
  return static_cast<uint8_t*>(region);
}

}  // namespace

AddressSpace::AddressSpace(uint32_t size)
    : base_(Reserve(size / kPageSize * kPageSize)),
      size_(size / kPageSize * kPageSize),
      pageMapped_(size_ / kPageSize, 0),
      pageHint_(platform::Memory::kFirstMapped / kPageSize),
      descriptors_(platform::kSelectorCount),
      segments_(platform::kSelectorCount),
      view_(base_, size_, pageMapped_.data(), descriptors_.data()) {
  descriptors_[0] = platform::kNullDescriptor;
}

AddressSpace::~AddressSpace() {
  munmap(base_, size_);
}

LinearAddr AddressSpace::MapRegion(uint32_t size) {
  const uint32_t pages = PagesFor(size == 0 ? 1 : size);
  const uint32_t first = platform::Memory::kFirstMapped / kPageSize;
  const uint32_t total = static_cast<uint32_t>(pageMapped_.size());
  // First fit, starting where the last search ended, then once more from the bottom.
  for (uint32_t pass = 0; pass < 2; ++pass) {
    uint32_t start = pass == 0 ? pageHint_ : first;
    uint32_t run = 0;
    for (uint32_t page = start; page < total; ++page) {
      run = pageMapped_[page] ? 0 : run + 1;
      if (run == pages) {
        const uint32_t begin = page + 1 - pages;
        std::memset(&pageMapped_[begin], 1, pages);
        mappedPages_ += pages;
        pageHint_ = page + 1;
        return begin * kPageSize;
      }
    }
  }
  return 0;
}

void AddressSpace::UnmapRegion(LinearAddr start, uint32_t size) {
  const uint32_t begin = start / kPageSize, pages = PagesFor(size == 0 ? 1 : size);
  // Fresh zero pages for the next user of the region.
  madvise(base_ + size_t{begin} * kPageSize, size_t{pages} * kPageSize, MADV_DONTNEED);
  for (uint32_t page = begin; page < begin + pages; ++page) {
    if (pageMapped_[page]) --mappedPages_;
    pageMapped_[page] = 0;
  }
  if (begin < pageHint_) pageHint_ = begin;
}

uint16_t AddressSpace::AllocateSelector(LinearAddr base, uint32_t limit, SegmentKind kind) {
  for (uint32_t tries = 1; tries < kDescriptorCount; ++tries) {
    const uint16_t selector = platform::SelectorOfIndex(selectorHint_);
    selectorHint_ = selectorHint_ + 1 < kDescriptorCount ? selectorHint_ + 1 : 1;
    if (segments_[selector].kind == SegmentKind::Free) {
      Describe(selector, Segment{limit, kind}, base);
      ++selectorsInUse_;
      return selector;
    }
  }
  return 0;
}

void AddressSpace::FreeSelector(uint16_t selector) {
  if (segments_[selector].kind == SegmentKind::Free) return;
  --selectorsInUse_;
  Describe(selector, Segment{}, 0);
}

void AddressSpace::Describe(uint16_t selector, Segment segment, LinearAddr base) {
  segments_[selector] = segment;
  descriptors_[selector] = segment.kind == SegmentKind::Data ? Descriptor::Data(base, segment.limit)
                                                             : Descriptor{base, 0};
}

FarPtr AddressSpace::AllocateSegment(uint32_t size, SegmentKind kind) {
  if (size == 0 || size > 0x10000) return FarPtr();
  const LinearAddr base = MapRegion(size);
  if (base == 0) return FarPtr();
  const uint16_t selector = AllocateSelector(base, size - 1, kind);
  if (selector == 0) {
    UnmapRegion(base, size);
    return FarPtr();
  }
  return FarPtr(selector, 0);
}

void AddressSpace::FreeSegment(uint16_t selector) {
  if (segments_[selector].kind == SegmentKind::Free) return;
  UnmapRegion(DescriptorOf(selector).base, segments_[selector].limit + 1);
  FreeSelector(selector);
}

}  // namespace machine::memory
