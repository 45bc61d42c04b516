// Folder indexes kept while their folders are unchanged.
//
// A cached index is reused when a fresh stat of the folder shows the same device, inode, size,
// link count and modification time (nanoseconds). A change made within the host's timestamp
// granularity can leave all of these equal, so an index whose folder was modified less than
// kRacyWindow before it was read stays "racy": each use re-reads the folder's names (readdir
// alone, no stat per entry) and compares them; once the folder's time lies far enough in the
// past the index is trusted on the stat alone.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "machine/hostfs/folder_index.h"
#include "machine/hostfs/result.h"

namespace machine::hostfs {

class FolderCache {
 public:
  static constexpr std::chrono::seconds kRacyWindow{2};

  explicit FolderCache(size_t capacity = 64) : capacity_(capacity > 0 ? capacity : 1) {}

  struct Lookup {
    // Its names as of this call; the entries' stats are taken when first needed
    // (FolderIndex::TakeDetails), and are as of this call only where that call says so.
    std::shared_ptr<const FolderIndex> index;
  };
  // The folder's index, read anew when the folder changed. Errors: ERROR_PATH_NOT_FOUND (no
  // such folder or not a folder), ERROR_ACCESS_DENIED (unreadable).
  Result<Lookup> Get(const std::string& hostFolder);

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
    bool operator==(const Stamp& o) const;
  };
  struct Slot {
    std::shared_ptr<const FolderIndex> index;
    Stamp stamp;
    bool racy = false;
    std::list<std::string>::iterator lru;
  };
  static bool IsRacy(const Stamp& stamp);

  size_t capacity_;
  std::unordered_map<std::string, Slot> slots_;
  std::list<std::string> lru_;  // most recently used first
  std::unordered_map<std::string, uint32_t> ids_;
  std::vector<std::string> folders_;  // by id - 1
};

}  // namespace machine::hostfs
