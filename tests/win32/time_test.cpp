// The four time conversions: FILETIME is 100 ns since 1601-01-01 UTC; local time is the host
// time zone's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "machine/win32/kernel32/time_conversions.h"
#include "tests/win32/win32_fixture.h"

namespace machine::win32 {
namespace {

using platform::FILETIME;
using platform::SYSTEMTIME;

// Days of the week count from Sunday as 0. An entry that is converted back needs ticks in whole
// milliseconds, multiples of 10,000, because SYSTEMTIME holds nothing finer.
struct Known {
  uint64_t ticks;
  SYSTEMTIME time;  // year, month, day of week, day, hour, minute, second, ms
} const kKnown[] = {
    {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
    {0x1d718e4067db230, {2021, 3, 0, 14, 15, 9, 27, 123}},   // an odd second, a Sunday
    {0x1bf8311163618f0, {2000, 2, 2, 29, 23, 59, 59, 999}},  // a leap day's last millisecond
    {0x7FFFFFFFFFFFFFFF, {30828, 9, 4, 14, 2, 48, 5, 477}},  // the largest FILETIME
};

// The day of the week is compared too, since FileTimeToSystemTime has to work it out from the
// ticks.
bool Same(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDayOfWeek == b.wDayOfWeek &&
         a.wDay == b.wDay && a.wHour == b.wHour && a.wMinute == b.wMinute &&
         a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

using TimeConversions = test::Win32Test;

TEST_F(TimeConversions, FileTimeAndSystemTimeBothWays) {
  for (const Known& k : kKnown) {
    SCOPED_TRACE(k.ticks);
    const uint32_t st = Buffer(sizeof(SYSTEMTIME));
    ASSERT_EQ(Call("kernel32", "FileTimeToSystemTime", {Record(FileTimeOfTicks(k.ticks)), st}), 1u);
    EXPECT_TRUE(Same(Load<SYSTEMTIME>(st), k.time));
    if (k.time.wYear > 30827) continue;  // beyond what SystemTimeToFileTime takes
    SYSTEMTIME in = k.time;
    // None of the known dates is a Saturday, so a conversion that used this field would not give
    // back the same ticks.
    in.wDayOfWeek = 6;  // not looked at
    const uint32_t ft = Buffer(sizeof(FILETIME));
    ASSERT_EQ(Call("kernel32", "SystemTimeToFileTime", {Record(in), ft}), 1u);
    EXPECT_EQ(Ticks(Load<FILETIME>(ft)), k.ticks);
  }
}

TEST_F(TimeConversions, OutOfRangeValuesFail) {
  const uint32_t st = Buffer(sizeof(SYSTEMTIME));
  // One tick above the largest FILETIME in the table: the top bit is set, which would be negative
  // as a signed number.
  EXPECT_EQ(
      Call("kernel32", "FileTimeToSystemTime", {Record(FileTimeOfTicks(0x8000000000000000)), st}),
      0u);
  EXPECT_EQ(env.lastError, ERROR_INVALID_PARAMETER);

  // Each entry breaks one rule: a year before 1601, month 13, 29 February outside a leap year, 31
  // April, day 0, hour 24, minute 60, second 60 and millisecond 1000. Such values fail and are not
  // carried over into the next unit.
  const SYSTEMTIME bad[] = {
      {1600, 12, 0, 31, 0, 0, 0, 0}, {2021, 13, 0, 1, 0, 0, 0, 0}, {2021, 2, 0, 29, 0, 0, 0, 0},
      {2021, 4, 0, 31, 0, 0, 0, 0},  {2021, 1, 0, 0, 0, 0, 0, 0},  {2021, 1, 0, 1, 24, 0, 0, 0},
      {2021, 1, 0, 1, 0, 60, 0, 0},  {2021, 1, 0, 1, 0, 0, 60, 0}, {2021, 1, 0, 1, 0, 0, 0, 1000},
  };
  for (const SYSTEMTIME& t : bad) {
    env.lastError = 0;
    EXPECT_EQ(Call("kernel32", "SystemTimeToFileTime", {Record(t), Buffer(8)}), 0u)
        << t.wYear << "-" << t.wMonth << "-" << t.wDay;
    EXPECT_EQ(env.lastError, ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(Call("kernel32", "FileTimeToSystemTime", {kBad, st}), 0u);
  EXPECT_EQ(env.lastError, ERROR_NOACCESS);
  // The time is a valid one, so the failure comes from the address, which has no room for the 8
  // bytes of a FILETIME.
  EXPECT_EQ(Call("kernel32", "SystemTimeToFileTime", {Record(kKnown[1].time), AtEnd(4)}), 0u);
  EXPECT_EQ(env.lastError, ERROR_NOACCESS);
}

// Sets the host's time zone for one test.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) {
    // Kept as a copy, because the text getenv points to may change once setenv replaces the
    // variable.
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", tz, 1);
    // The C library keeps the zone it has read, so it has to be told to read TZ again, here and
    // after the old value is put back.
    tzset();
  }
  ~TimeZone() {
    // A variable that was not set is removed again; setting it to an empty text would not be the
    // same as having none.
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was not set before.
  std::optional<std::string> saved_;
};

TEST_F(TimeConversions, LocalTimeFollowsTheHostTimeZone) {
  // In ticks of 100 ns: 60 seconds of 10,000,000 each.
  constexpr int64_t kMinute = 600000000;
  const uint64_t utc = kKnown[1].ticks;
  struct Case {
    const char* tz;
    int64_t minutes;  // local minus UTC
  } cases[] = {{"UTC0", 0}, {"EST5", -300}, {"IST-5:30", 330}, {"NZST-12", 720}};
  // The sign in TZ is the reverse of the offset: EST5 is five hours behind UTC, so -300 minutes,
  // and IST-5:30 is 330 ahead. None of these zones has summer time, so the date does not change
  // the offset.
  for (const Case& c : cases) {
    TimeZone zone(c.tz);
    const int64_t offset = c.minutes * kMinute;
    const uint32_t local = Buffer(8), back = Buffer(8);
    ASSERT_EQ(Call("kernel32", "FileTimeToLocalFileTime", {Record(FileTimeOfTicks(utc)), local}),
              1u);
    // West of UTC the unsigned difference wraps around, and the cast turns it into the negative
    // offset.
    EXPECT_EQ(static_cast<int64_t>(Ticks(Load<FILETIME>(local)) - utc), offset) << c.tz;
    ASSERT_EQ(Call("kernel32", "LocalFileTimeToFileTime", {local, back}), 1u);
    EXPECT_EQ(Ticks(Load<FILETIME>(back)), utc) << c.tz;
  }
  // The odd second survives to the calendar fields of local time.
  TimeZone zone("EST5");
  const uint32_t local = Buffer(8), st = Buffer(sizeof(SYSTEMTIME));
  Call("kernel32", "FileTimeToLocalFileTime", {Record(FileTimeOfTicks(utc)), local});
  Call("kernel32", "FileTimeToSystemTime", {local, st});
  const SYSTEMTIME t = Load<SYSTEMTIME>(st);
  // 15:09:27 UTC less five hours is 10:09:27.
  EXPECT_EQ(t.wHour, 10);
  EXPECT_EQ(t.wSecond, 27);
  // West of Greenwich the first hours of 1601 have no local FILETIME.
  EXPECT_EQ(Call("kernel32", "FileTimeToLocalFileTime", {Record(FileTimeOfTicks(0)), Buffer(8)}),
            0u);
  EXPECT_EQ(env.lastError, ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace machine::win32
