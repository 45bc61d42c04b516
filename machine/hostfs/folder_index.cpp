#include "machine/hostfs/folder_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <limits>
#include <memory>

#include "machine/hostfs/case_fold.h"
#include "machine/hostfs/entry_stats.h"
#include "machine/hostfs/folder_entries.h"
#include "machine/hostfs/host_path.h"
#include "machine/hostfs/parallel_for.h"
#include "machine/hostfs/short_name.h"

namespace machine::hostfs {
namespace {

uint64_t Nanoseconds(const timespec& t) {
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

uint8_t TypeOfMode(mode_t mode) {
  return S_ISDIR(mode) ? DT_DIR : S_ISLNK(mode) ? DT_LNK : DT_REG;
}

// A time in one number: 34 bits of seconds (two's complement, so zero is 1970), then 30 of
// nanoseconds. None for a time beyond it.
std::optional<uint64_t> PackTime(const timespec& t) {
  constexpr int64_t kLimit = int64_t{1} << 33;
  if (t.tv_sec < -kLimit || t.tv_sec >= kLimit || t.tv_nsec < 0 || t.tv_nsec >= 1 << 30) {
    return std::nullopt;
  }
  return static_cast<uint64_t>(t.tv_sec) << 30 | static_cast<uint64_t>(t.tv_nsec);
}
timespec UnpackTime(uint64_t packed) {
  // The arithmetic shift brings the seconds' sign back.
  return timespec{static_cast<time_t>(static_cast<int64_t>(packed) >> 30),
                  static_cast<long>(packed & ((uint64_t{1} << 30) - 1))};
}

// How far ahead a pass that reads out of order asks for what it will read.
constexpr size_t kReadAhead = 8;

constexpr uint64_t kLast = std::numeric_limits<uint64_t>::max();

// Alias assignment's view of an entry: by birth time where every entry has one, else by inode
// number; entries that could not be stat'ed come last, so they take no alias from one that was.
ShortNameInput AliasInput(std::string_view name, bool present, bool births, const timespec& birth,
                          uint64_t inode) {
  return {name, !present ? kLast : births ? Nanoseconds(birth) : inode, present ? inode : kLast};
}

// The part of `name` after its last period, the period included, leading periods aside; empty
// without one. An alias's extension is made from this part alone.
std::string_view ExtensionPart(std::string_view name) {
  const size_t first = name.find_first_not_of('.');
  if (first == std::string_view::npos) return {};
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot < first ? std::string_view{} : name.substr(dot);
}

// The extension an alias of a name with that part ends in, as alias assignment makes it.
std::string AliasExtensionOf(std::string_view part, const text::CodePage& codePage) {
  const std::string probe = "A" + std::string(part);
  const ShortNames one = AssignShortNames({ShortNameInput{probe, 0, 0}}, codePage);
  const std::string_view shortName = one[0];
  const size_t cut = shortName.rfind('.');
  return cut == std::string::npos ? "" : std::string(shortName.substr(cut + 1));
}

// Eight bytes of `text` from `at` as one number that orders as the bytes do; zeros past the end.
uint64_t OrderKey(std::string_view text, size_t at) {
  uint64_t key = 0;
  for (size_t k = 0; k < 8; ++k) {
    key = key << 8 | (at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0);
  }
  return key;
}

}  // namespace

WinError FolderOpenError(int err) {
  return err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : WinErrorFromErrno(err);
}

// The entries as readdir (or the caller) gave them, their names one after another in `text`.
struct FolderIndex::Unsorted {
  std::string text;
  std::vector<uint32_t> at;  // where each name starts; one more for the end
  std::vector<uint8_t> types;
  std::vector<HostStat> stats;  // given with the names; empty when read from the host

  void Add(std::string_view name, uint8_t type) {
    at.push_back(static_cast<uint32_t>(text.size()));
    text.append(name);
    types.push_back(type);
  }
  std::string_view Name(size_t i) const {
    return std::string_view(text).substr(at[i], at[i + 1] - at[i]);
  }
};

Result<std::shared_ptr<const FolderIndex>> FolderIndex::Read(const std::string& hostFolder,
                                                             const text::CodePage& codePage) {
  Result<OpenFolder> dir = OpenFolderForReading(hostFolder);
  if (!dir) return dir.error();
  const int fd = dirfd(dir->get());
  Unsorted read;
  // Room for every entry the folder's size allows, so the lists never move as they grow;
  // untouched room costs no memory.
  struct stat folder;
  if (fstat(fd, &folder) == 0) {
    const size_t guess = std::min<size_t>(static_cast<size_t>(folder.st_size) / 16, 1u << 20);
    read.at.reserve(guess + 1);
    read.types.reserve(guess);
    read.text.reserve(guess * 16);
  }
  const Status listed = ForEachEntry(dir->get(), [&](std::string_view name, uint8_t type) {
    // Offsets are 32 bits, for the names and for their folded forms, which can be half as long
    // again: a folder with more than 2 GiB of names is beyond the machine.
    if (read.text.size() + name.size() > UINT32_MAX / 2) return Status{ERROR_NOT_ENOUGH_MEMORY};
    read.Add(name, type);
    return Status{};
  });
  if (!listed) return listed.error;
  read.at.push_back(static_cast<uint32_t>(read.text.size()));
  // The entries of a folder that may be read but not searched cannot be stat'ed or opened.
  if (read.types.size() > 0 && faccessat(fd, ".", X_OK, AT_EACCESS) != 0) {
    return WinErrorFromErrno(errno);
  }
  std::shared_ptr<FolderIndex> index = Build(std::move(read), codePage);
  index->folder_ = hostFolder;
  return std::shared_ptr<const FolderIndex>(std::move(index));
}

std::shared_ptr<const FolderIndex> FolderIndex::FromEntries(std::vector<HostEntry> entries,
                                                            const text::CodePage& codePage) {
  Unsorted given;
  for (const HostEntry& e : entries) {
    given.Add(e.name, TypeOfMode(e.stat.mode));
    given.stats.push_back(e.stat);
  }
  given.at.push_back(static_cast<uint32_t>(given.text.size()));
  std::shared_ptr<FolderIndex> index = Build(std::move(given), codePage);
  return index;
}

std::shared_ptr<FolderIndex> FolderIndex::Build(Unsorted&& unsorted,
                                                const text::CodePage& codePage) {
  const size_t count = unsorted.types.size();
  // The passes over every entry are shared out where a folder is large enough.
  constexpr size_t kChunk = 4096;
  const unsigned threads = WorkersFor(count, kChunk);
  const auto eachChunk = [&](const std::function<void(size_t begin, size_t end)>& work) {
    ParallelFor(count, kChunk, threads, work);
  };

  // The folded names laid end to end: their sizes first, so the threads write in place and
  // allocate nothing (memory a worker's allocator takes stays with it after the build).
  std::vector<uint32_t> foldedAt(count + 1);
  eachChunk([&](size_t begin, size_t end) {
    std::string scratch;
    for (size_t i = begin; i < end; ++i) {
      const std::string_view name = unsorted.Name(i);
      if (IsAsciiText(name)) {  // folds byte for byte
        foldedAt[i + 1] = static_cast<uint32_t>(name.size());
      } else {
        scratch.clear();
        AppendFolded(name, scratch, codePage);
        foldedAt[i + 1] = static_cast<uint32_t>(scratch.size());
      }
    }
  });
  for (size_t i = 0; i < count; ++i) foldedAt[i + 1] += foldedAt[i];
  std::string folded(foldedAt[count], '\0');
  eachChunk([&](size_t begin, size_t end) {
    std::string scratch;
    for (size_t i = begin; i < end; ++i) {
      const std::string_view name = unsorted.Name(i);
      char* out = folded.data() + foldedAt[i];
      if (IsAsciiText(name)) {
        for (const char c : name) *out++ = AsciiUpper(c);
      } else {
        scratch.clear();
        AppendFolded(name, scratch, codePage);
        std::copy(scratch.begin(), scratch.end(), out);
      }
    }
  });
  const auto foldedOf = [&](size_t i) {
    return std::string_view(folded).substr(foldedAt[i], foldedAt[i + 1] - foldedAt[i]);
  };

  // Sorted as compact keys: eight bytes after the prefix every folded name shares decide most
  // comparisons without touching the names.
  size_t common = count > 0 ? foldedOf(0).size() : 0;
  for (size_t i = 1; i < count && common > 0; ++i) {
    const std::string_view a = foldedOf(0), b = foldedOf(i);
    common = std::min(common, b.size());
    common = static_cast<size_t>(std::mismatch(a.begin(), a.begin() + common, b.begin()).first -
                                 a.begin());
  }
  struct Key {
    uint64_t order;
    uint32_t at;
    bool legal;  // IsLegal83, found while the names are read in order
  };
  std::vector<Key> keys(count);
  eachChunk([&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      keys[i] = {OrderKey(foldedOf(i), common), static_cast<uint32_t>(i),
                 IsLegal83(unsorted.Name(i), codePage)};
    }
  });
  ParallelSort(keys, threads, [&](const Key& x, const Key& y) {
    if (x.order != y.order) return x.order < y.order;
    const int c = foldedOf(x.at).compare(foldedOf(y.at));
    return c != 0 ? c < 0 : unsorted.Name(x.at) < unsorted.Name(y.at);
  });

  // Names and folded names are laid out again in listing order, so every later pass and every
  // listing reads them in sequence.
  auto index = std::make_shared<FolderIndex>();
  index->codePage_ = &codePage;
  std::vector<uint32_t>& sortedAt = index->foldedAt_;
  std::vector<uint32_t>& sortedNameAt = index->nameAt_;
  sortedAt.resize(count + 1);
  sortedNameAt.resize(count + 1);
  for (size_t k = 0; k < count; ++k) {
    if (k + kReadAhead < count) {
      const uint32_t ahead = keys[k + kReadAhead].at;
      __builtin_prefetch(&foldedAt[ahead]);
      __builtin_prefetch(&unsorted.at[ahead]);
    }
    const uint32_t from = keys[k].at;
    sortedAt[k + 1] = sortedAt[k] + (foldedAt[from + 1] - foldedAt[from]);
    sortedNameAt[k + 1] = sortedNameAt[k] + (unsorted.at[from + 1] - unsorted.at[from]) + 1;
  }
  // Left unset, so each page is first touched by the thread that fills it.
  index->foldedText_.reset(new char[sortedAt[count]]);
  index->nameText_.reset(new char[sortedNameAt[count]]);
  index->hasAlias_.resize(count);
  index->kinds_.resize(count);
  std::vector<uint64_t> givenInodes(unsorted.stats.empty() ? 0 : count);
  if (!unsorted.stats.empty()) index->stats_.reset(new KeptStat[count]);
  eachChunk([&](size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) {
      // The texts are read out of order: the names a few entries on are asked for early.
      if (k + kReadAhead < end) {
        const uint32_t ahead = keys[k + kReadAhead].at;
        __builtin_prefetch(unsorted.text.data() + unsorted.at[ahead]);
        __builtin_prefetch(folded.data() + foldedAt[ahead]);
      }
      const uint32_t from = keys[k].at;
      const std::string_view name = unsorted.Name(from);
      *std::copy(name.begin(), name.end(), &index->nameText_[sortedNameAt[k]]) = '\0';
      const std::string_view fold = foldedOf(from);
      std::copy(fold.begin(), fold.end(), &index->foldedText_[sortedAt[k]]);
      index->kinds_[k] = KindOfType(unsorted.types[from]);
      if (!unsorted.stats.empty()) {
        index->Keep(k, unsorted.stats[from]);
        givenInodes[k] = unsorted.stats[from].inode;
      }
    }
  });
  eachChunk([&](size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) {
      // Of case twins the first listed keeps the plain form; an alias holds a '~', so one can
      // never be a legal name's own form taken by another.
      index->hasAlias_[k] = !keys[k].legal || (k > 0 && index->Folded(k - 1) == index->Folded(k));
    }
  });
  index->byFolded_.InsertEach(static_cast<uint32_t>(count));
  if (!unsorted.stats.empty()) {  // details from the given stats
    index->detailed_ = true;
    index->present_.assign(count, 1);
    index->AssignAliases(givenInodes.data());
  }
  return index;
}

void FolderIndex::Keep(size_t i, const HostStat& st) const {
  KeptStat& kept = stats_[i];
  const timespec times[] = {st.birthTime, st.accessTime, st.writeTime};
  bool aside = false;
  for (int t = 0; t < 3; ++t) {
    const std::optional<uint64_t> packed = PackTime(times[t]);
    aside = aside || !packed;
    kept.times[t] = packed.value_or(0);
  }
  kept.size = st.size;
  kept.mode = static_cast<uint16_t>(st.mode);
  kept.flags = static_cast<uint8_t>((st.hasBirthTime ? kHasBirthTime : 0) |
                                    (aside ? kTimesAside : 0) | (st.dosAttrib ? kHasDosAttrib : 0));
  // Only the bits an entry's attributes take from it (hostfs/attributes.h) are kept.
  constexpr uint32_t kKeptBits = platform::FILE_ATTRIBUTE_READONLY |
                                 platform::FILE_ATTRIBUTE_HIDDEN | platform::FILE_ATTRIBUTE_SYSTEM |
                                 platform::FILE_ATTRIBUTE_ARCHIVE;
  kept.dosAttrib = static_cast<uint8_t>(st.dosAttrib.value_or(0) & kKeptBits);
  if (aside) {
    std::lock_guard<std::mutex> lock(timesAsideMutex_);
    timesAside_[static_cast<uint32_t>(i)] = {times[0], times[1], times[2]};
  }
}

timespec FolderIndex::TimeOf(size_t i, int which) const {
  const KeptStat& kept = stats_[i];
  if (kept.flags & kTimesAside) return timesAside_.at(static_cast<uint32_t>(i))[which];
  return UnpackTime(kept.times[which]);
}

FolderIndex::Kind FolderIndex::KindOfType(uint8_t direntType) {
  switch (direntType) {
    case DT_DIR:
      return Kind::Directory;
    case DT_REG:
      return Kind::File;
    case DT_LNK:  // what it leads to is what counts
    case DT_UNKNOWN:
      return Kind::Unknown;
    default:
      return Kind::Other;
  }
}

FolderIndex::Kind FolderIndex::KindOf(size_t i) const {
  Kind& kind = kinds_[i];
  if (kind == Kind::Unknown) {
    const Result<HostStat> st = StatHostPath(folder_ + '/' + std::string(Name(i)));
    kind = !st ? Kind::Gone : S_ISDIR(st->mode) ? Kind::Directory : Kind::Other;
  }
  return kind;
}

bool FolderIndex::IsDirectory(size_t i) const {
  if (detailed_) return present_[i] && S_ISDIR(stats_[i].mode);
  return KindOf(i) == Kind::Directory;
}

bool FolderIndex::Present(size_t i) const {
  if (detailed_) return present_[i] != 0;
  return KindOf(i) != Kind::Gone;
}

bool FolderIndex::TakeDetails() const {
  if (detailed_) return false;
  detailed_ = true;
  const size_t count = size();
  // Left unset, so each page is first touched by the thread that stats its entries.
  stats_.reset(new KeptStat[count]);
  std::unique_ptr<uint64_t[]> inodes(new uint64_t[count]);
  const auto take = [&](size_t i, const HostStat* st) {
    if (st == nullptr) {
      stats_[i] = KeptStat{};
      inodes[i] = 0;
      present_[i] = 0;
      return;
    }
    Keep(i, *st);
    inodes[i] = st->inode;
    present_[i] = 1;
  };
  present_.resize(count);
  if (const host::UniqueFd fd = OpenHostFolder(folder_, O_PATH); fd.Valid()) {
    StatEntries(
        fd.Get(), count, [&](size_t i) { return Name(i).data(); }, take);
  } else {  // gone since it was read, which the next call sees, or failed
    if (errno != ENOENT && errno != ENOTDIR) detailsError_ = FolderOpenError(errno);
    for (size_t i = 0; i < count; ++i) take(i, nullptr);
  }
  AssignAliases(inodes.get());
  return true;
}

void FolderIndex::AssignAliases(const uint64_t* inodes) const {
  const size_t count = size();
  bool births = true;
  for (size_t i = 0; i < count; ++i)
    births = births && (!present_[i] || stats_[i].flags & kHasBirthTime);
  shortNames_ = AssignShortNames(
      count,
      [&](size_t i) { return AliasInput(Name(i), present_[i], births, TimeOf(i, 0), inodes[i]); },
      *codePage_);
}

uint32_t FolderIndex::ExtensionId(std::string_view extension) const {
  auto [it, added] =
      earlyExtensionIds_.try_emplace(std::string(extension), earlyExtensionIds_.size());
  return it->second;
}

void FolderIndex::GiveEarlyAliases(std::string_view extension) const {
  if (earlyExtensionOf_.empty() && size() > 0) {
    std::unordered_map<std::string_view, uint32_t> ofPart;  // views into nameText_
    earlyExtensionOf_.resize(size());
    for (size_t k = 0; k < size(); ++k) {
      const std::string_view part = ExtensionPart(Name(k));
      auto [it, added] = ofPart.try_emplace(part, 0);
      if (added) it->second = ExtensionId(AliasExtensionOf(part, *codePage_));
      earlyExtensionOf_[k] = it->second;
    }
  }
  const uint32_t id = ExtensionId(extension);
  if (!earlyGiven_.insert(id).second) return;
  // The entries of that extension, and the ones of another whose stat may say they have no
  // birth time (a folder or link can lead to another file system): that decides the ages of all.
  std::vector<size_t> stated;
  for (size_t k = 0; k < size(); ++k) {
    if (earlyExtensionOf_[k] == id) stated.push_back(k);
  }
  const size_t groupSize = stated.size();
  if (groupSize == 0) return;
  for (size_t k = 0; k < size(); ++k) {
    if (earlyExtensionOf_[k] != id &&
        (kinds_[k] == Kind::Directory || kinds_[k] == Kind::Unknown)) {
      stated.push_back(k);
    }
  }
  const host::UniqueFd fd = OpenHostFolder(folder_, O_PATH);
  if (!fd.Valid()) {  // gone since it was read: as the whole folder's details say
    TakeDetails();
    return;
  }
  std::vector<HostStat> stats(stated.size());
  std::vector<uint8_t> present(stated.size());
  StatEntries(
      fd.Get(), stated.size(), [&](size_t n) { return Name(stated[n]).data(); },
      [&](size_t n, const HostStat* st) {
        if (st == nullptr) return;
        stats[n] = *st;
        present[n] = 1;
      });
  bool births = true;
  for (size_t n = 0; n < stated.size(); ++n) {
    births = births && (!present[n] || stats[n].hasBirthTime);
  }
  std::vector<ShortNameInput> inputs(groupSize);
  for (size_t n = 0; n < groupSize; ++n) {
    inputs[n] = AliasInput(Name(stated[n]), present[n], births, stats[n].birthTime, stats[n].inode);
  }
  ShortNames aliases = AssignShortNames(inputs, *codePage_);
  for (size_t n = 0; n < groupSize; ++n) {
    if (!hasAlias_[stated[n]]) continue;
    earlyEntryOf_.emplace(aliases[n], stated[n]);
    earlyAliases_.emplace(stated[n], aliases[n]);
  }
}

std::string_view FolderIndex::ShortName(size_t i) const {
  if (!hasAlias_[i]) return Folded(i);  // a legal 8.3 name folds to it
  if (!detailed_) {  // an early alias is the one the details give, and stays where it is
    if (auto early = earlyAliases_.find(i); early != earlyAliases_.end()) return early->second;
    GiveEarlyAliases(AliasExtensionOf(ExtensionPart(Name(i)), *codePage_));
    if (auto early = earlyAliases_.find(i); early != earlyAliases_.end()) return early->second;
    TakeDetails();
  }
  return shortNames_[i];
}

HostStat FolderIndex::Stat(size_t i) const {
  TakeDetails();
  const KeptStat& kept = stats_[i];
  HostStat st;
  st.mode = kept.mode;
  st.size = kept.size;
  st.birthTime = TimeOf(i, 0);
  st.accessTime = TimeOf(i, 1);
  st.writeTime = TimeOf(i, 2);
  st.hasBirthTime = kept.flags & kHasBirthTime;
  if (kept.flags & kHasDosAttrib) st.dosAttrib = kept.dosAttrib;
  return st;
}

std::optional<size_t> FolderIndex::Find(std::string_view name) const {
  const std::string folded = FoldCase(name, *codePage_);
  if (const std::optional<uint32_t> first = byFolded_.Find(folded)) {
    // The case twins sit together: the exact name, else the first listed.
    std::optional<size_t> twin;
    for (size_t i = *first; i < size() && Folded(i) == folded; ++i) {
      if (!Present(i)) continue;
      if (Name(i) == name) return i;
      if (!twin) twin = i;
    }
    if (twin) return twin;
  }
  if (folded.find('~') == std::string::npos) return std::nullopt;
  if (!detailed_) {
    // Only an entry of the alias's own extension can have it.
    const size_t dot = folded.rfind('.');
    GiveEarlyAliases(dot == std::string::npos ? std::string_view{}
                                              : std::string_view(folded).substr(dot + 1));
    if (!detailed_) {
      const auto early = earlyEntryOf_.find(folded);
      if (early != earlyEntryOf_.end() && Present(early->second)) return early->second;
      return std::nullopt;
    }
  }
  const std::optional<uint32_t> alias = shortNames_.EntryOf(folded);
  if (alias && hasAlias_[*alias] && Present(*alias)) return alias;
  return std::nullopt;
}

bool FolderIndex::SameNames(const std::vector<std::string>& names) const {
  if (names.size() != size()) return false;
  return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
    const std::string folded = FoldCase(name, *codePage_);
    const std::optional<uint32_t> first = byFolded_.Find(folded);
    for (size_t i = first.value_or(size()); i < size() && Folded(i) == folded; ++i) {
      if (Name(i) == name) return true;
    }
    return false;
  });
}

}  // namespace machine::hostfs
