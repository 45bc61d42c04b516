// GlobalMemoryStatus: the host's figures as a program that is not large-address aware sees
// them, saturated and never wrapped.
#include <gtest/gtest.h>

#include "machine/win32/kernel32/memory_status.h"
#include "tests/win32/win32_fixture.h"

namespace machine::win32 {
namespace {

constexpr uint64_t GiB = 1ull << 30;

TEST(MemoryStatusOf, SaturatesEveryFigure) {
  struct Case {
    HostMemory host;
    uint32_t load, totalPhys, availPhys, totalPageFile, availPageFile, availVirtual;
  } cases[] = {
      // Small enough to pass unchanged; page file is memory and swap together.
      {{1 * GiB, GiB / 4, GiB / 2, GiB / 4, 100 << 20},
       75,
       0x40000000,
       0x10000000,
       0x60000000,
       0x20000000,
       0x7FFE0000 - (100 << 20)},
      // 16 GiB of memory and 8 of swap: each figure at its ceiling, none wrapped.
      {{16 * GiB, 4 * GiB, 8 * GiB, 8 * GiB, 3 * GiB},
       75,
       0x7FFFFFFF,
       0x7FFFFFFF,
       0xFFFFFFFF,
       0xFFFFFFFF,
       0},
      // Just past 2 GiB of memory; page file just under 4 GiB stays exact.
      {{2 * GiB + 4096, 2 * GiB + 4096, 2 * GiB - 8192, 0, 0},
       0,
       0x7FFFFFFF,
       0x7FFFFFFF,
       0xFFFFE000 + 4096,
       0x80001000,
       0x7FFE0000},
      // 4 GiB exactly would wrap to 0 if it were cut.
      {{4 * GiB, 0, 0, 0, 0}, 100, 0x7FFFFFFF, 0, 0xFFFFFFFF, 0, 0x7FFE0000},
      // Figures the host did not give.
      {{0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, 0x7FFE0000},
  };
  for (const Case& c : cases) {
    const platform::MEMORYSTATUS s = MemoryStatusOf(c.host);
    SCOPED_TRACE(c.host.totalPhys);
    EXPECT_EQ(s.dwLength, 32u);
    EXPECT_EQ(s.dwMemoryLoad, c.load);
    EXPECT_EQ(s.dwTotalPhys, c.totalPhys);
    EXPECT_EQ(s.dwAvailPhys, c.availPhys);
    EXPECT_EQ(s.dwTotalPageFile, c.totalPageFile);
    EXPECT_EQ(s.dwAvailPageFile, c.availPageFile);
    EXPECT_EQ(s.dwTotalVirtual, 0x7FFE0000u);
    EXPECT_EQ(s.dwAvailVirtual, c.availVirtual);
  }
}

using GlobalMemoryStatusTest = test::Win32Test;

TEST_F(GlobalMemoryStatusTest, FillsTheRecordFromTheHost) {
  const uint32_t record = Record(platform::MEMORYSTATUS{32, 0, 0, 0, 0, 0, 0, 0});
  Call("kernel32", "GlobalMemoryStatus", {record});
  const platform::MEMORYSTATUS s = Load<platform::MEMORYSTATUS>(record);
  EXPECT_EQ(s.dwLength, 32u);
  EXPECT_LE(s.dwMemoryLoad, 100u);
  EXPECT_GT(s.dwTotalPhys, 0u);
  EXPECT_LE(s.dwTotalPhys, 0x7FFFFFFFu);
  EXPECT_LE(s.dwAvailPhys, s.dwTotalPhys);
  EXPECT_GE(s.dwTotalPageFile, s.dwTotalPhys);
  EXPECT_EQ(s.dwTotalVirtual, 0x7FFE0000u);
  EXPECT_LT(s.dwAvailVirtual, s.dwTotalVirtual) << "the process itself uses some";

  Call("kernel32", "GlobalMemoryStatus", {AtEnd(16)});
  EXPECT_EQ(env.lastError, ERROR_NOACCESS);
}

}  // namespace
}  // namespace machine::win32
