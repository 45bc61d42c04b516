// A Win32 directory search: entries of one folder index, yielded one by one in NTFS order.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/hostfs/attributes.h"
#include "machine/hostfs/folder_cache.h"
#include "machine/hostfs/folder_index.h"
#include "machine/hostfs/wildcard_win32.h"
#include "machine/text/code_page.h"
#include "platform/win32_records.h"

namespace machine::hostfs {

struct FoundEntry {
  std::string_view name;           // the long name
  std::string_view alternateName;  // the alias; empty when the name is a legal 8.3 name
  EntryInfo info;
};

// cFileName and cAlternateFileName in the ANSI page, cut to their fields, always zero-terminated.
void FillFindData(const FoundEntry& entry, const text::CodePage& codePage,
                  platform::WIN32_FIND_DATA& data);

class Win32Search {
 public:
  // The one entry FindFirstFile finds for a DOS device ("nul"): the name as written, no size.
  static Win32Search Device(std::string name, uint32_t attributes);

  // The next match; false once none is left (FindNextFile's ERROR_NO_MORE_FILES). The views
  // stay valid while the search lives.
  bool Next(FoundEntry& out);

 private:
  friend class FileSystem;
  Win32Search(std::shared_ptr<const FolderIndex> index, std::string hostFolder,
              std::optional<Win32Pattern> pattern, bool withDots, bool statsCurrent,
              std::shared_ptr<const FolderCache::Vouch> vouch = nullptr);
  bool Matches(size_t position) const;
  bool Skip();  // moves position_ to the next match; false when none is left
  EntryInfo InfoOf(size_t position);
  // Stats the matches among the entries from `i` on, a window of them at once relative to the
  // open folder, for an index whose stats are older than this search: all of them, or with a
  // vouch those it does not answer for.
  void Refresh(size_t i);

  std::shared_ptr<const FolderIndex> index_;
  std::string hostFolder_;
  std::optional<Win32Pattern> pattern_;  // none: the one entry at single_
  size_t single_ = 0;
  bool withDots_;      // "." and ".." come first (a sub-folder)
  bool statsCurrent_;  // the index's stats were taken for this search; they need no refresh
  // Else, where the folder's watch has seen no change since the index was read.
  std::shared_ptr<const FolderCache::Vouch> vouch_;
  size_t position_ = 0;  // "." and ".." are positions 0 and 1 when withDots_
  std::string pathBuffer_;
  std::optional<FoundEntry> device_;  // a device's entry, yielded once; no index then
  std::string deviceName_;
  // Refresh's window of entries [freshBegin_, freshEnd_): their stats, and whether each was taken.
  size_t freshBegin_ = 0, freshEnd_ = 0;
  std::vector<HostStat> fresh_;
  std::vector<uint8_t> freshOk_;
};

}  // namespace machine::hostfs
