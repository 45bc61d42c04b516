// File search into FindRec: with the bridge on the 32-bit find functions (long names, an
// attribute filter), without it on the DOS search. Outcomes are reported only in the shared
// SearchStatus: 0 when an entry was delivered into the record, else 2 (or the DOS error code).
#pragma once

#include <cstdint>
#include <functional>

#include "paths/find_rec.h"
#include "platform/far_ptr.h"
#include "platform/task.h"
#include "win32api/api.h"

namespace paths {

// Called with the far pointer of the very record the search runs in.
using FindCallback = std::function<void(platform::FarPtr rec)>;

class FileSearch {
 public:
  FileSearch(const platform::Task& task, win32api::Api& api)
      : memory_(task.memory), cpu_(task.cpu), dos_(task.dos), api_(api) {}
  FileSearch(const FileSearch&) = delete;
  FileSearch& operator=(const FileSearch&) = delete;

  // Fills the FindRec at `rec` from the WIN32_FIND_DATA at `findData`, the last write in local
  // time. A long name without a short name of its own that is too long for ShortName gives its
  // first 13 characters there; a year the packed time cannot hold gives the nearest time it can.
  void FillFindRec(platform::FarPtr findData, platform::FarPtr rec);
  // 63 passes every entry; a filter with 0x20 also passes entries without any attribute bit.
  static bool AttrMatches(uint32_t attr, uint32_t filter);
  // Continues the open 32-bit search of `rec` to its next entry that passes the filter; false
  // when none is left. The search stays open either way.
  bool FindNextMatch(platform::FarPtr rec);
  // Starts a search for the zero-terminated `spec`; with the bridge double quotes are removed
  // from it and the search is closed when nothing passes the filter.
  void FindFirstRec(platform::FarPtr spec, uint32_t filter, platform::FarPtr rec);
  // The next entry; with the bridge the search is closed when none is left.
  void FindNextRec(platform::FarPtr rec);
  // Every entry matching `spec`, '.' and '..' included, handed to `callback` (which may be
  // empty) in the record at `rec`. `attr` is not consulted. A callback that leaves SearchStatus
  // non-zero ends the enumeration, and the search is closed. Without the bridge nothing is
  // searched.
  void ForEachFile(platform::FarPtr spec, uint32_t attr, platform::FarPtr rec,
                   const FindCallback& callback);

 private:
  // DosRec's entry copied into the record's other fields.
  void CopyDosEntry(platform::FarPtr rec);
  // The entry in `findData` into `rec` when it passes the filter, else the next that does; the
  // search is closed when none is left.
  void Deliver(platform::FarPtr findData, platform::FarPtr rec);

  platform::Memory& memory_;
  platform::Cpu& cpu_;
  platform::Dos16& dos_;
  win32api::Api& api_;
};

}  // namespace paths
