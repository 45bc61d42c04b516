// Folder indexes kept while their folders are unchanged.
//
// A cached index is reused when a fresh stat of the folder shows the same device, inode, size,
// link count and modification time (nanoseconds). A change made within the host's timestamp
// granularity can leave all of these equal, so an index whose folder was modified less than
// kRacyWindow before it was read stays "racy": each use re-reads the folder's names (readdir
// alone, no stat per entry) and compares them; once the folder's time lies far enough in the
// past the index is trusted on the stat alone.
//
// An entry's size, times or mode change without the folder's stamp changing, so the stats an
// index took are stale in general. Folders kept for searches are watched (inotify; large ones, and
// every one once a large one is), the watch added before the index is read; while it has told of no
// change since, the index's stats are still the host's, and a search need not take them again
// (VouchFor).
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "machine/hostfs/folder_index.h"
#include "machine/hostfs/folder_watch.h"
#include "machine/hostfs/result.h"

namespace machine::hostfs {

class FolderCache {
 public:
  static constexpr std::chrono::seconds kRacyWindow{2};
  // The folder size (st_size, which grows with the entries on every watched file system) from
  // which a folder is watched while no other is. The first watch costs the process's end a wait
  // for the kernel (some 13 ms); stating a folder's entries again costs less below this size
  // (some 25,000 entries of 30-character names on ext4).
  static constexpr off_t kWatchFromSize = 1 << 20;
  // Folders are read with short names made in `codePage`, which must outlive the cache.
  explicit FolderCache(const text::CodePage& codePage, size_t capacity = 64,
                       off_t watchFromSize = kWatchFromSize)
      : codePage_(codePage),
        capacity_(capacity > 0 ? capacity : 1),
        watchFromSize_(watchFromSize) {}
  explicit FolderCache(size_t capacity = 64, off_t watchFromSize = kWatchFromSize)
      : FolderCache(text::CodePage::Utf8(), capacity, watchFromSize) {}
  // Slots are watched by their addresses.
  FolderCache(const FolderCache&) = delete;
  FolderCache& operator=(const FolderCache&) = delete;

  struct Lookup {
    // Its names as of this call; the entries' stats are taken when first needed
    // (FolderIndex::TakeDetails), and are as of this call only where that call says so.
    std::shared_ptr<const FolderIndex> index;
  };
  // A folder read for a search is watched; one only walked through is not, unless it was.
  enum class Purpose { Walk, Search };
  // The folder's index, read anew when the folder changed. Errors: ERROR_PATH_NOT_FOUND (no
  // such folder or not a folder), ERROR_ACCESS_DENIED (unreadable).
  Result<Lookup> Get(const std::string& hostFolder, Purpose purpose = Purpose::Walk);

  // What a folder's watch vouches for: the stats its index took are still the host's, but for
  // the entries listed, whose stats change unseen by that watch: all that readdir does not call
  // a regular file (sub-folders, links, entries of unknown type).
  struct Vouch {
    std::vector<uint32_t> unwatched;  // positions in the index, ascending
  };
  // For a search on `index`, the last Get of `hostFolder` gave out: what the folder's watch
  // vouches for, as of this call; nullptr for nothing (no watch, a change told since the index
  // was read, an index no longer kept).
  std::shared_ptr<const Vouch> VouchFor(const std::string& hostFolder, const FolderIndex& index);

  // A small stable number for a folder, for searches whose state must fit a few bytes.
  uint32_t FolderId(const std::string& hostFolder);
  // The folder of an id; nullptr for an id never given out.
  const std::string* FolderOfId(uint32_t id) const;

 private:
  struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    nlink_t nlink = 0;
    timespec mtime{};
    static Stamp Of(const struct stat& st) {
      return {st.st_dev, st.st_ino, st.st_size, st.st_nlink, st.st_mtim};
    }
    bool operator==(const Stamp& o) const;
  };
  struct Slot {
    std::shared_ptr<const FolderIndex> index;
    Stamp stamp;
    bool racy = false;
    std::list<std::string>::iterator lru;
    const std::string* folder = nullptr;  // its key
    int wd = -1;                          // the folder's watch; -1 for none
    bool watched = false;  // by a live watch that has told of no change since the read
    // Its index was read with the watch in place, so the types readdir gave it are current too.
    bool readWatched = false;
    std::shared_ptr<const Vouch> vouch;  // worked out when first asked for
  };
  static bool IsRacy(const Stamp& stamp);
  // The watch for a folder about to be read, whose stamp is `stamp`; -1 for none.
  int WatchFolder(const std::string& hostFolder, const Stamp& stamp);
  void Drain();
  void Attach(Slot& slot, int wd);
  void Detach(Slot& slot);
  void Drop(const std::string& hostFolder);
  std::shared_ptr<const Vouch> VouchOf(Slot& slot);

  const text::CodePage& codePage_;
  size_t capacity_;
  off_t watchFromSize_;
  std::unordered_map<std::string, Slot> slots_;
  std::list<std::string> lru_;  // most recently used first
  FolderWatches watches_;
  // The slots of each watch: one folder, reached by one path or more.
  std::unordered_map<int, std::vector<Slot*>> watchers_;
  // The watch of the folder being read anew, and whether it ended before the read began.
  int pendingWd_ = -1;
  bool pendingLost_ = false;
  std::unordered_map<std::string, uint32_t> ids_;
  std::vector<std::string> folders_;  // by id - 1
};

}  // namespace machine::hostfs
