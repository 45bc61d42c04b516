// Records and time formats of the 16-bit DOS services.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr uint16_t faReadOnly = 0x01;
inline constexpr uint16_t faHidden = 0x02;
inline constexpr uint16_t faSysFile = 0x04;
inline constexpr uint16_t faVolumeID = 0x08;
inline constexpr uint16_t faDirectory = 0x10;
inline constexpr uint16_t faArchive = 0x20;
inline constexpr uint16_t faAnyFile = 0x3F;

#pragma pack(push, 1)
struct DosSearchRec {
  uint8_t Reserved[21];  // the search service's own state
  uint8_t Attr;
  uint32_t Time;  // packed date and time
  uint32_t Size;
  char Name[13];  // 8.3 name, zero-terminated
};
static_assert(sizeof(DosSearchRec) == 43);
static_assert(offsetof(DosSearchRec, Attr) == 21 && offsetof(DosSearchRec, Time) == 22);
static_assert(offsetof(DosSearchRec, Size) == 26 && offsetof(DosSearchRec, Name) == 30);

struct DateTimeRec {
  uint16_t Year, Month, Day, Hour, Minute, Second;
};
static_assert(sizeof(DateTimeRec) == 12);
#pragma pack(pop)

// The MS-DOS directory-entry format: date in the high word, time in the low word.
constexpr uint32_t PackTime16(const DateTimeRec& t) {
  const uint32_t date = static_cast<uint32_t>(((t.Year - 1980) << 9) + (t.Month << 5) + t.Day);
  const uint32_t time = static_cast<uint32_t>((t.Hour << 11) + (t.Minute << 5) + t.Second / 2);
  return (date << 16) + (time & 0xFFFF);
}
constexpr DateTimeRec UnpackTime16(uint32_t packed) {
  const uint32_t date = packed >> 16, time = packed & 0xFFFF;
  return DateTimeRec{
      static_cast<uint16_t>((date >> 9) + 1980), static_cast<uint16_t>(date >> 5 & 15),
      static_cast<uint16_t>(date & 31),          static_cast<uint16_t>(time >> 11),
      static_cast<uint16_t>(time >> 5 & 63),     static_cast<uint16_t>((time & 31) * 2)};
}

}  // namespace platform
