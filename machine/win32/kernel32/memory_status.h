// GlobalMemoryStatus's figures: the host's memory as Windows reports it to a program that is
// not large-address aware.
#pragma once

#include <cstdint>

#include "platform/win32_records.h"

namespace machine::win32 {

struct HostMemory {
  uint64_t totalPhys = 0, availPhys = 0;
  uint64_t totalSwap = 0, availSwap = 0;
  uint64_t processVirtual = 0;  // address space the process uses
};

// /proc/meminfo (MemAvailable counts as free, as Windows counts its standby pages) and
// /proc/self/statm; a figure the host does not give reads 0.
HostMemory ReadHostMemory();

// Physical memory saturates at 0x7FFFFFFF; the page file (the commit limit: physical memory
// and swap together) at 0xFFFFFFFF; the virtual address space is 0x7FFE0000, the part the
// process uses taken off its free figure. Figures saturate, never wrap. The memory load is the
// part of physical memory in use, in percent, from the unsaturated figures.
platform::MEMORYSTATUS MemoryStatusOf(const HostMemory& host);

}  // namespace machine::win32
