#include "machine/hostfs/folder_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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
  const host::UniqueFd fd = OpenHostFolder(hostFolder, O_PATH);
  return fd.Valid() ? fstat(fd.Get(), &st) : -1;
}

// The folder's names by readdir alone.
Result<std::vector<std::string>> ReadNames(const std::string& hostFolder) {
  Result<OpenFolder> dir = OpenFolderForReading(hostFolder);
  if (!dir) return dir.error();
  std::vector<std::string> names;
  const Status read = ForEachEntry(dir->get(), [&](std::string_view name, uint8_t) {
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
  // A time in the future gives a negative age, which also counts as racy.
  return age < kRacyWindow;
}

Result<FolderCache::Lookup> FolderCache::Get(const std::string& hostFolder, Purpose purpose) {
  Drain();
  struct stat st;
  if (StatFolder(hostFolder, st) != 0) {
    return FolderOpenError(errno);
  }
  if (!S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  const Stamp stamp = Stamp::Of(st);

  auto it = slots_.find(hostFolder);
  if (it != slots_.end() && it->second.stamp == stamp &&
      it->second.index->DetailsError() == ERROR_SUCCESS) {
    Slot& slot = it->second;
    // Not racy: nothing in the folder changed since the read, or its stamp would show it.
    const bool unchangedSinceRead = !slot.racy;
    bool current = unchangedSinceRead;
    if (slot.racy) {
      Result<std::vector<std::string>> names = ReadNames(hostFolder);
      if (!names) return names.error();
      current = slot.index->SameNames(*names);
      if (current) slot.racy = IsRacy(stamp);
    }
    if (current) {
      // A folder walked through before is watched at its first search, if its stats are still
      // to be taken: they are taken after the watch is in place. The types its read gave are
      // as good as read under the watch when nothing changed since.
      if (purpose == Purpose::Search && slot.wd < 0 && !slot.index->DetailsTaken()) {
        Attach(slot, WatchFolder(hostFolder, stamp));
        slot.readWatched = slot.wd >= 0 && unchangedSinceRead;
      }
      lru_.splice(lru_.begin(), lru_, slot.lru);
      return Lookup{slot.index};
    }
  }

  // Stamped and watched before reading: a change during the read shows as a new stamp or an
  // event next time. A folder only walked through is not watched (a search there re-stats),
  // unless it was before.
  const bool watch = purpose == Purpose::Search || (it != slots_.end() && it->second.wd >= 0);
  const int wd = watch ? WatchFolder(hostFolder, stamp) : -1;
  Result<std::shared_ptr<const FolderIndex>> index = FolderIndex::Read(hostFolder, codePage_);
  if (!index) {
    if (wd >= 0 && watchers_.find(wd) == watchers_.end()) watches_.Remove(wd);
    return index.error();
  }
  if (it == slots_.end()) {
    lru_.push_front(hostFolder);
    it = slots_.emplace(hostFolder, Slot{}).first;
    it->second.lru = lru_.begin();
    it->second.folder = &it->first;
  } else {
    lru_.splice(lru_.begin(), lru_, it->second.lru);
  }
  Slot& slot = it->second;
  slot.index = std::move(*index);
  slot.stamp = stamp;
  slot.racy = IsRacy(stamp);
  slot.readWatched = wd >= 0;
  Attach(slot, wd);  // before a slot goes: the watch may be the one it leaves
  if (slots_.size() > capacity_) Drop(lru_.back());
  return Lookup{slot.index};
}

int FolderCache::WatchFolder(const std::string& hostFolder, const Stamp& stamp) {
  if (!watches_.Used() && stamp.size < watchFromSize_) return -1;
  int wd = -1;
  if (const host::UniqueFd fd = OpenHostFolder(hostFolder, O_PATH); fd.Valid()) {
    struct stat st;
    // The watch is on the folder the stamp is of, else on none.
    if (fstat(fd.Get(), &st) == 0 && stamp == Stamp::Of(st)) {
      wd = watches_.Add(fd.Get());
    }
  }
  // What happened before now the read sees; only later events count against it.
  pendingWd_ = wd;
  pendingLost_ = false;
  Drain();
  if (pendingLost_) wd = -1;
  pendingWd_ = -1;
  return wd;
}

void FolderCache::Drain() {
  const auto untrust = [](Slot& slot) {
    slot.watched = false;
    slot.vouch.reset();
  };
  watches_.Drain(
      [&](int wd, FolderWatches::Event event) {
        if (event == FolderWatches::Event::Overflow) {
          for (auto& [folder, slot] : slots_) untrust(slot);
          return;
        }
        if (event == FolderWatches::Event::Gone && wd == pendingWd_) pendingLost_ = true;
        const auto found = watchers_.find(wd);
        if (found == watchers_.end()) return;  // removed by us, or never kept
        for (Slot* slot : found->second) {
          untrust(*slot);
          if (event == FolderWatches::Event::Gone) slot->wd = -1;
        }
        if (event == FolderWatches::Event::Gone) watchers_.erase(found);
      },
      [&] {
        pendingLost_ = true;
        for (auto& [folder, slot] : slots_) {
          untrust(slot);
          slot.wd = -1;
        }
        watchers_.clear();
      });
}

void FolderCache::Attach(Slot& slot, int wd) {
  if (slot.wd != wd) {
    Detach(slot);
    slot.wd = wd;
    if (wd >= 0) watchers_[wd].push_back(&slot);
  }
  slot.watched = wd >= 0;
  slot.vouch.reset();
}

void FolderCache::Detach(Slot& slot) {
  if (slot.wd < 0) return;
  const auto found = watchers_.find(slot.wd);
  if (found != watchers_.end()) {
    std::vector<Slot*>& users = found->second;
    users.erase(std::remove(users.begin(), users.end(), &slot), users.end());
    if (users.empty()) {
      watches_.Remove(slot.wd);
      watchers_.erase(found);
    }
  }
  slot.wd = -1;
  slot.watched = false;
}

void FolderCache::Drop(const std::string& hostFolder) {
  const auto it = slots_.find(hostFolder);
  Detach(it->second);
  lru_.erase(it->second.lru);
  slots_.erase(it);
}

std::shared_ptr<const FolderCache::Vouch> FolderCache::VouchFor(const std::string& hostFolder,
                                                                const FolderIndex& index) {
  const auto it = slots_.find(hostFolder);
  if (it == slots_.end() || it->second.index.get() != &index) return nullptr;
  return VouchOf(it->second);
}

std::shared_ptr<const FolderCache::Vouch> FolderCache::VouchOf(Slot& slot) {
  Drain();
  if (!slot.watched) return nullptr;
  if (slot.vouch) return slot.vouch;
  // Which entries the watch cannot answer for, by readdir's type: all but regular files. An
  // index read before its watch may hold types that changed unseen since, so they are read anew.
  auto vouch = std::make_shared<Vouch>();
  const FolderIndex& index = *slot.index;
  if (slot.readWatched) {
    for (size_t i = 0; i < index.size(); ++i) {
      if (!index.ReadAsFile(i)) vouch->unwatched.push_back(static_cast<uint32_t>(i));
    }
    slot.vouch = std::move(vouch);
    return slot.vouch;
  }
  Result<OpenFolder> dir = OpenFolderForReading(*slot.folder);
  if (!dir) return nullptr;
  const Status read = ForEachEntry(dir->get(), [&](std::string_view name, uint8_t type) {
    if (type == DT_REG) return Status{};
    // A name the index lacks came since it was read, and its event will tell.
    const std::optional<size_t> i = index.Find(name);
    if (i && index.entries()[*i].name == name) vouch->unwatched.push_back(*i);
    return Status{};
  });
  if (!read) return nullptr;
  std::sort(vouch->unwatched.begin(), vouch->unwatched.end());
  slot.vouch = std::move(vouch);
  return slot.vouch;
}

uint32_t FolderCache::FolderId(const std::string& hostFolder) {
  // Numbers start at 1 and are the place in folders_ plus one. For a known folder emplace changes
  // nothing and the old number is returned.
  auto [it, added] = ids_.emplace(hostFolder, static_cast<uint32_t>(folders_.size() + 1));
  if (added) folders_.push_back(hostFolder);
  return it->second;
}

const std::string* FolderCache::FolderOfId(uint32_t id) const {
  return id >= 1 && id <= folders_.size() ? &folders_[id - 1] : nullptr;
}

}  // namespace machine::hostfs
