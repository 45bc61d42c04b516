// The search record: one directory entry with its long and short names, and the state of the
// search that found it. It lies in task memory and is passed by far pointer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos_records.h"

namespace paths {

#pragma pack(push, 1)
struct FindRec {
  uint32_t Attr;  // 32-bit attributes with the bridge, the DOS attribute byte without
  uint32_t Time;  // last write, local time, packed DOS date and time
  int32_t Size;   // with the bridge the low 32 bits of the size
  char ShortName[14];
  char LongName[260];
  platform::DateTimeRec DateTime;  // last write, local time
  int32_t Handle;                  // the 32-bit search; 0 when its start failed
  uint32_t Filter;                 // attribute filter of the 32-bit search
  platform::DosSearchRec DosRec;   // the DOS search, used only without the bridge
};
#pragma pack(pop)
static_assert(sizeof(FindRec) == 349);
static_assert(offsetof(FindRec, Attr) == 0 && offsetof(FindRec, Time) == 4);
static_assert(offsetof(FindRec, Size) == 8 && offsetof(FindRec, ShortName) == 12);
static_assert(offsetof(FindRec, LongName) == 26 && offsetof(FindRec, DateTime) == 286);
static_assert(offsetof(FindRec, Handle) == 298 && offsetof(FindRec, Filter) == 302);
static_assert(offsetof(FindRec, DosRec) == 306);

}  // namespace paths
