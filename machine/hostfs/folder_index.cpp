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
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
    return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
  });

  // Age orders alias numbering: birth time where every entry has one, else the inode number.
  const bool births = std::all_of(entries.begin(), entries.end(),
                                  [](const FolderEntry& e) { return e.stat.hasBirthTime; });
  std::vector<ShortNameInput> inputs;
  inputs.reserve(entries.size());
  for (const FolderEntry& e : entries) {
    inputs.push_back({e.name, births ? Nanoseconds(e.stat.birthTime) : e.stat.inode, e.stat.inode});
  }
  std::vector<ShortNameResult> shortNames = AssignShortNames(inputs);
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].shortName = std::move(shortNames[i].shortName);
    entries[i].hasAlias = shortNames[i].generated;
  }

  auto index = std::make_shared<FolderIndex>();
  index->entries_ = std::move(entries);
  index->BuildLookups();
  return index;
}

void FolderIndex::BuildLookups() {
  exact_.reserve(entries_.size());
  folded_.reserve(entries_.size());
  shortNames_.reserve(entries_.size());
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    const FolderEntry& e = entries_[i];
    exact_.emplace(e.name, i);
    folded_.emplace(e.folded, i);  // of names equal without regard to case, the first listed
    shortNames_.emplace(e.shortName, i);
  }
}

std::optional<size_t> FolderIndex::Find(std::string_view name) const {
  if (auto it = exact_.find(name); it != exact_.end()) return it->second;
  const std::string folded = FoldCase(name);
  if (auto it = folded_.find(folded); it != folded_.end()) return it->second;
  if (auto it = shortNames_.find(folded); it != shortNames_.end()) return it->second;
  return std::nullopt;
}

bool FolderIndex::SameNames(const std::vector<std::string>& names) const {
  if (names.size() != entries_.size()) return false;
  return std::all_of(names.begin(), names.end(),
                     [&](const std::string& name) { return exact_.count(name) != 0; });
}

}  // namespace machine::hostfs
