#include "machine/win32/kernel32/time_conversions.h"

#include <ctime>

#include "machine/win32/kernel32/kernel32.h"

namespace machine::win32 {
namespace {

constexpr uint64_t kTicksPerMs = 10000;
constexpr uint64_t kTicksPerDay = 86400ull * 1000 * kTicksPerMs;
constexpr int64_t kDaysFrom1601To1970 = 134774;
constexpr uint64_t kMaxTicks = 0x7FFFFFFFFFFFFFFF;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

unsigned DaysInMonth(unsigned year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// `ticks` moved by `offset`; none when that leaves 0 to 2^63 - 1.
std::optional<uint64_t> Shifted(uint64_t ticks, int64_t offset) {
  if (ticks > kMaxTicks) return std::nullopt;
  const int64_t t = static_cast<int64_t>(ticks);
  if (offset < 0 ? t < -offset : t > static_cast<int64_t>(kMaxTicks) - offset) return std::nullopt;
  return static_cast<uint64_t>(t + offset);
}

}  // namespace

std::optional<platform::SYSTEMTIME> SystemTimeOf(uint64_t ticks) {
  if (ticks > kMaxTicks) return std::nullopt;
  const int64_t days = static_cast<int64_t>(ticks / kTicksPerDay);
  const uint64_t ms = ticks % kTicksPerDay / kTicksPerMs;
  int64_t year;
  unsigned month, day;
  CivilFromDays(days - kDaysFrom1601To1970, year, month, day);
  platform::SYSTEMTIME st;
  st.wYear = static_cast<uint16_t>(year);
  st.wMonth = static_cast<uint16_t>(month);
  st.wDayOfWeek = static_cast<uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
  st.wDay = static_cast<uint16_t>(day);
  st.wHour = static_cast<uint16_t>(ms / 3600000);
  st.wMinute = static_cast<uint16_t>(ms / 60000 % 60);
  st.wSecond = static_cast<uint16_t>(ms / 1000 % 60);
  st.wMilliseconds = static_cast<uint16_t>(ms % 1000);
  return st;
}

std::optional<uint64_t> TicksOf(const platform::SYSTEMTIME& t) {
  if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
      t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
      t.wMilliseconds > 999) {
    return std::nullopt;
  }
  const int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay) + kDaysFrom1601To1970;
  const uint64_t ms = ((t.wHour * 60ull + t.wMinute) * 60 + t.wSecond) * 1000 + t.wMilliseconds;
  return static_cast<uint64_t>(days) * kTicksPerDay + ms * kTicksPerMs;
}

int64_t LocalOffsetNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  return static_cast<int64_t>(local.tm_gmtoff) * 1000 * static_cast<int64_t>(kTicksPerMs);
}

// FileTimeToSystemTime (kernel32)
uint32_t FileTimeToSystemTime(Env& env, Ptr fileTime, Ptr systemTime) {
  const std::optional<platform::FILETIME> ft = env.Load<platform::FILETIME>(fileTime);
  if (!ft) return 0;
  const std::optional<platform::SYSTEMTIME> st = SystemTimeOf(Ticks(*ft));
  if (!st) return env.Fail(ERROR_INVALID_PARAMETER);
  return env.Store(systemTime, *st);
}

// SystemTimeToFileTime (kernel32)
uint32_t SystemTimeToFileTime(Env& env, Ptr systemTime, Ptr fileTime) {
  const std::optional<platform::SYSTEMTIME> st = env.Load<platform::SYSTEMTIME>(systemTime);
  if (!st) return 0;
  const std::optional<uint64_t> ticks = TicksOf(*st);
  if (!ticks) return env.Fail(ERROR_INVALID_PARAMETER);
  return env.Store(fileTime, FileTimeOfTicks(*ticks));
}

namespace {

uint32_t ShiftFileTime(Env& env, Ptr from, Ptr to, int64_t offset) {
  const std::optional<platform::FILETIME> ft = env.Load<platform::FILETIME>(from);
  if (!ft) return 0;
  const std::optional<uint64_t> ticks = Shifted(Ticks(*ft), offset);
  if (!ticks) return env.Fail(ERROR_INVALID_PARAMETER);
  return env.Store(to, FileTimeOfTicks(*ticks));
}

}  // namespace

// FileTimeToLocalFileTime (kernel32)
uint32_t FileTimeToLocalFileTime(Env& env, Ptr fileTime, Ptr localFileTime) {
  return ShiftFileTime(env, fileTime, localFileTime, LocalOffsetNow());
}

// LocalFileTimeToFileTime (kernel32)
uint32_t LocalFileTimeToFileTime(Env& env, Ptr localFileTime, Ptr fileTime) {
  return ShiftFileTime(env, localFileTime, fileTime, -LocalOffsetNow());
}

}  // namespace machine::win32
