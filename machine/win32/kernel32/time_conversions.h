// FILETIME (100-ns intervals since 1601-01-01 UTC) and SYSTEMTIME, and local time as the four
// conversion functions see it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/win32_records.h"

namespace machine::win32 {

inline uint64_t Ticks(const platform::FILETIME& t) {
  return static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}
inline platform::FILETIME FileTimeOfTicks(uint64_t ticks) {
  return {static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
}

// The calendar fields, day of the week included; none for a time of 2^63 or more.
std::optional<platform::SYSTEMTIME> SystemTimeOf(uint64_t ticks);
// None when a field is out of range (year 1601-30827, the month's days, 24 hours, 60 minutes
// and seconds, 1000 milliseconds); the day of the week is not looked at.
std::optional<uint64_t> TicksOf(const platform::SYSTEMTIME& time);

// The host time zone's offset from UTC now, in ticks (east positive). As Windows does, both
// directions of the local conversion use the offset in force now, daylight saving included,
// whatever the date converted.
int64_t LocalOffsetNow();

}  // namespace machine::win32
