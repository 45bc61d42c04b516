#include "machine/hostfs/folder_index.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "machine/hostfs/case_fold.h"
#include "machine/hostfs/short_name.h"

namespace machine::hostfs {
namespace {

uint64_t Nanoseconds(const timespec& t) {
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

}  // namespace

WinError FolderOpenError(int err) {
  return err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : WinErrorFromErrno(err);
}

Result<std::shared_ptr<const FolderIndex>> FolderIndex::Read(const std::string& hostFolder) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(hostFolder.c_str()), closedir);
  if (!dir) return FolderOpenError(errno);
  std::vector<FolderEntry> entries;
  // Room for every entry the folder's size allows, so the list never moves as it grows;
  // untouched room costs no memory.
  struct stat folder;
  if (fstat(dirfd(dir.get()), &folder) == 0) {
    entries.reserve(std::min<size_t>(static_cast<size_t>(folder.st_size) / 16, 1u << 20));
  }
  errno = 0;
  while (const dirent* d = readdir(dir.get())) {
    const std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    Result<HostStat> st = StatHostAt(dirfd(dir.get()), d->d_name);
    if (!st) continue;  // gone since readdir listed it
    FolderEntry entry;
    entry.name = name;
    entry.isDirectory = S_ISDIR(st->mode);
    entry.stat = *st;
    entries.push_back(std::move(entry));
    errno = 0;
  }
  if (errno != 0) return WinErrorFromErrno(errno);
  return FromEntries(std::move(entries));
}

std::shared_ptr<const FolderIndex> FolderIndex::FromEntries(std::vector<FolderEntry> entries) {
  for (FolderEntry& entry : entries) entry.folded = FoldCase(entry.name);
  // Sorted as compact keys, so comparisons stay in cache and each entry moves once.
  struct Key {
    std::string_view folded, name;
    uint32_t at;
  };
  std::vector<Key> order;
  order.reserve(entries.size());
  for (uint32_t i = 0; i < entries.size(); ++i)
    order.push_back({entries[i].folded, entries[i].name, i});
  std::sort(order.begin(), order.end(), [](const Key& x, const Key& y) {
    const int c = x.folded.compare(y.folded);
    return c != 0 ? c < 0 : x.name < y.name;
  });
  // Put in order in place, one cycle of the permutation at a time.
  for (uint32_t k = 0; k < order.size(); ++k) {
    if (order[k].at == k) continue;
    FolderEntry held = std::move(entries[k]);
    uint32_t j = k;
    for (;;) {
      const uint32_t from = order[j].at;
      order[j].at = j;
      if (from == k) break;
      entries[j] = std::move(entries[from]);
      j = from;
    }
    entries[j] = std::move(held);
  }
  auto index = std::make_shared<FolderIndex>();
  index->entries_ = std::move(entries);
  std::vector<FolderEntry>& sorted = index->entries_;

  // Age orders alias numbering: birth time where every entry has one, else the inode number.
  const bool births = std::all_of(sorted.begin(), sorted.end(),
                                  [](const FolderEntry& e) { return e.stat.hasBirthTime; });
  std::vector<ShortNameInput> inputs;
  inputs.reserve(sorted.size());
  for (const FolderEntry& e : sorted) {
    inputs.push_back({e.name, births ? Nanoseconds(e.stat.birthTime) : e.stat.inode, e.stat.inode});
  }
  std::vector<ShortNameResult> shortNames = AssignShortNames(inputs);
  for (size_t i = 0; i < sorted.size(); ++i) {
    sorted[i].shortName = std::move(shortNames[i].shortName);
    sorted[i].hasAlias = shortNames[i].generated;
  }
  index->BuildLookups();
  return index;
}

void FolderIndex::BuildLookups() {
  lookup_.Reserve(entries_.size() * 2);
  for (uint32_t i = 0; i < entries_.size(); ++i) lookup_.Insert(entries_[i].folded, i);
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].hasAlias) lookup_.Insert(entries_[i].shortName, i);
  }
}

// The entry named exactly `name` among the case twins listed together under `folded`.
std::optional<size_t> FolderIndex::FindExact(std::string_view name, std::string_view folded) const {
  const std::optional<uint32_t> first = lookup_.Find(folded);
  if (!first) return std::nullopt;
  for (size_t i = *first; i < entries_.size() && entries_[i].folded == folded; ++i) {
    if (entries_[i].name == name) return i;
  }
  return std::nullopt;
}

std::optional<size_t> FolderIndex::Find(std::string_view name) const {
  const std::string folded = FoldCase(name);
  if (std::optional<size_t> exact = FindExact(name, folded)) return exact;
  return lookup_.Find(folded);  // the first listed of the case twins, or the entry with this alias
}

bool FolderIndex::SameNames(const std::vector<std::string>& names) const {
  if (names.size() != entries_.size()) return false;
  return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
    return FindExact(name, FoldCase(name)).has_value();
  });
}

}  // namespace machine::hostfs
