#include "machine/win32/kernel32/memory_status.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "machine/win32/kernel32/kernel32.h"

namespace machine::win32 {
namespace {

constexpr uint64_t kMaxPhys = 0x7FFFFFFF;
constexpr uint64_t kMaxPageFile = 0xFFFFFFFF;
constexpr uint64_t kTotalVirtual = 0x7FFE0000;

uint32_t Saturated(uint64_t value, uint64_t max) {
  return static_cast<uint32_t>(std::min(value, max));
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

}  // namespace

HostMemory ReadHostMemory() {
  HostMemory m;
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char key[64];
    unsigned long long kib;
    while (std::fscanf(f, "%63s %llu kB", key, &kib) == 2) {
      const uint64_t bytes = static_cast<uint64_t>(kib) * 1024;
      if (std::strcmp(key, "MemTotal:") == 0)
        m.totalPhys = bytes;
      else if (std::strcmp(key, "MemAvailable:") == 0)
        m.availPhys = bytes;
      else if (std::strcmp(key, "SwapTotal:") == 0)
        m.totalSwap = bytes;
      else if (std::strcmp(key, "SwapFree:") == 0)
        m.availSwap = bytes;
    }
    std::fclose(f);
  }
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    unsigned long long pages;
    if (std::fscanf(f, "%llu", &pages) == 1) {
      m.processVirtual =
          static_cast<uint64_t>(pages) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    }
    std::fclose(f);
  }
  return m;
}

platform::MEMORYSTATUS MemoryStatusOf(const HostMemory& host) {
  platform::MEMORYSTATUS s{};
  s.dwLength = sizeof s;
  const uint64_t avail = std::min(host.availPhys, host.totalPhys);
  s.dwMemoryLoad = host.totalPhys == 0
                       ? 0
                       : static_cast<uint32_t>((host.totalPhys - avail) * 100 / host.totalPhys);
  s.dwTotalPhys = Saturated(host.totalPhys, kMaxPhys);
  s.dwAvailPhys = Saturated(host.availPhys, kMaxPhys);
  s.dwTotalPageFile = Saturated(SaturatingAdd(host.totalPhys, host.totalSwap), kMaxPageFile);
  s.dwAvailPageFile = Saturated(SaturatingAdd(host.availPhys, host.availSwap), kMaxPageFile);
  s.dwTotalVirtual = static_cast<uint32_t>(kTotalVirtual);
  s.dwAvailVirtual =
      static_cast<uint32_t>(kTotalVirtual - std::min(host.processVirtual, kTotalVirtual));
  return s;
}

// GlobalMemoryStatus (kernel32)
uint32_t GlobalMemoryStatus(Env& env, Ptr status) {
  env.Store(status, MemoryStatusOf(ReadHostMemory()));
  return 0;
}

}  // namespace machine::win32
