#include <gtest/gtest.h>

#include "platform/dos_records.h"

namespace {

using platform::DateTimeRec;
using platform::PackTime16;
using platform::UnpackTime16;

bool operator==(const DateTimeRec& a, const DateTimeRec& b) {
  return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day && a.Hour == b.Hour &&
         a.Minute == b.Minute && a.Second == b.Second;
}

TEST(PackTimeTest, PacksAndUnpacksTheDirectoryEntryFormat) {
  struct Case {
    DateTimeRec time;
    uint32_t packed;
    DateTimeRec unpacked;  // the seconds come back even
  };
  const Case cases[] = {
      {{1980, 1, 1, 0, 0, 0}, 0x00210000, {1980, 1, 1, 0, 0, 0}},
      // (44 * 512 + 12 * 32 + 31) << 16 | (23 * 2048 + 59 * 32 + 29)
      {{2024, 12, 31, 23, 59, 59}, 0x599FBF7D, {2024, 12, 31, 23, 59, 58}},
      {{2024, 12, 31, 23, 59, 58}, 0x599FBF7D, {2024, 12, 31, 23, 59, 58}},
      // (15 * 512 + 6 * 32 + 9) << 16 | (13 * 2048 + 7 * 32 + 1)
      {{1995, 6, 9, 13, 7, 3}, 0x1EC968E1, {1995, 6, 9, 13, 7, 2}},
      {{2107, 12, 31, 0, 0, 1}, 0xFF9F0000, {2107, 12, 31, 0, 0, 0}},  // the last year held
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackTime16(c.time), c.packed) << c.time.Year;
    EXPECT_TRUE(UnpackTime16(c.packed) == c.unpacked) << c.time.Year;
  }
}

TEST(PackTimeTest, UnpackDoublesTheSecondsFieldWhateverItHolds) {
  // 31 in the two-second field is not a valid time, but unpacking still doubles it.
  EXPECT_EQ(UnpackTime16(0x0021001F).Second, 62);
  EXPECT_EQ(UnpackTime16(0x0021FFFF).Hour, 31);
  EXPECT_EQ(UnpackTime16(0x0021FFFF).Minute, 63);
}

}  // namespace
