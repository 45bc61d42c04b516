#include "machine/hostfs/folder_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

#include "machine/hostfs/folder_entries.h"
#include "machine/hostfs/host_path.h"

namespace machine::hostfs {
namespace {

// stat(2) of a host path of any length; 0 or -1 with errno set.
int StatFolder(const std::string& hostFolder, struct stat& st) {
  if (hostFolder.size() < PATH_MAX) return stat(hostFolder.c_str(), &st);
  const int fd = OpenHostFolder(hostFolder, O_PATH);
  if (fd < 0) return -1;
  const int result = fstat(fd, &st);
  close(fd);
  return result;
}

// The folder's names by readdir alone.
Result<std::vector<std::string>> ReadNames(const std::string& hostFolder) {
  const int fd = OpenHostFolder(hostFolder, O_RDONLY);
  if (fd < 0) return FolderOpenError(errno);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(fd), closedir);
  if (!dir) {
    const int err = errno;
    close(fd);
    return FolderOpenError(err);
  }
  std::vector<std::string> names;
  const Status read = ForEachEntry(dir.get(), [&](std::string_view name, uint8_t) {
    names.emplace_back(name);
    return Status{};
  });
  if (!read) return read.error;
  return names;
}

}  // namespace

bool FolderCache::Stamp::operator==(const Stamp& o) const {
  return dev == o.dev && ino == o.ino && size == o.size && nlink == o.nlink &&
         mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
}

bool FolderCache::IsRacy(const Stamp& stamp) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const auto age = std::chrono::seconds(now.tv_sec - stamp.mtime.tv_sec) +
                   std::chrono::nanoseconds(now.tv_nsec - stamp.mtime.tv_nsec);
  return age < kRacyWindow;
}

Result<FolderCache::Lookup> FolderCache::Get(const std::string& hostFolder) {
  struct stat st;
  if (StatFolder(hostFolder, st) != 0) {
    return FolderOpenError(errno);
  }
  if (!S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  const Stamp stamp{st.st_dev, st.st_ino, st.st_size, st.st_nlink, st.st_mtim};

  auto it = slots_.find(hostFolder);
  if (it != slots_.end() && it->second.stamp == stamp) {
    Slot& slot = it->second;
    bool current = !slot.racy;
    if (slot.racy) {
      Result<std::vector<std::string>> names = ReadNames(hostFolder);
      if (!names) return names.error();
      current = slot.index->SameNames(*names);
      if (current) slot.racy = IsRacy(stamp);
    }
    if (current) {
      lru_.splice(lru_.begin(), lru_, slot.lru);
      return Lookup{slot.index};
    }
  }

  // Stamped before reading: a change during the read shows as a new stamp next time.
  Result<std::shared_ptr<const FolderIndex>> index = FolderIndex::Read(hostFolder);
  if (!index) return index.error();
  if (it == slots_.end()) {
    lru_.push_front(hostFolder);
    it = slots_.emplace(hostFolder, Slot{}).first;
    it->second.lru = lru_.begin();
    if (slots_.size() > capacity_) {
      slots_.erase(lru_.back());
      lru_.pop_back();
    }
  } else {
    lru_.splice(lru_.begin(), lru_, it->second.lru);
  }
  Slot& slot = it->second;
  slot.index = *index;
  slot.stamp = stamp;
  slot.racy = IsRacy(stamp);
  return Lookup{slot.index};
}

uint32_t FolderCache::FolderId(const std::string& hostFolder) {
  auto [it, added] = ids_.emplace(hostFolder, static_cast<uint32_t>(folders_.size() + 1));
  if (added) folders_.push_back(hostFolder);
  return it->second;
}

const std::string* FolderCache::FolderOfId(uint32_t id) const {
  return id >= 1 && id <= folders_.size() ? &folders_[id - 1] : nullptr;
}

}  // namespace machine::hostfs
