// One host folder's names, indexed once: every entry with its short name, in the order NTFS
// lists them (by name without regard to case), with lookups by name and alias in O(1) average.
//
// Reading a folder takes its names alone (readdir). The entries' stats, and the aliases that
// hang on them (older entries are numbered first), are taken for the whole folder the first time
// something needs them. A lookup of a name without '~' never does: such a name can only be an
// entry's own name, as no alias lacks the '~'. The short name of one entry (a path's part) does
// not either: every short name ends in its entry's cleaned extension, so only the entries of
// that extension can take an alias from one another, and those alone are stat'ed for it. An
// index belongs to the machine's one thread, which fills these parts in place.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "machine/hostfs/attributes.h"
#include "machine/hostfs/name_table.h"
#include "machine/hostfs/result.h"
#include "machine/hostfs/short_name.h"

namespace machine::hostfs {

// One entry as the host gives it, for FromEntries.
struct HostEntry {
  std::string name;  // host bytes
  HostStat stat;
};

// What an entry's name alone tells.
struct FolderEntry {
  std::string_view name;    // host bytes, zero-terminated in the index's text
  std::string_view folded;  // FoldCase(name), kept by the index
  // False when the name is a legal 8.3 name that no case twin listed before it holds already.
  bool hasAlias = false;
};

// The error for a folder that cannot be opened: ERROR_PATH_NOT_FOUND when it is missing or no
// folder, else as the errno says (ERROR_ACCESS_DENIED for an unreadable one).
WinError FolderOpenError(int err);

class FolderIndex {
 public:
  FolderIndex() = default;
  // The lookups view the entries' strings, so an index is never copied.
  FolderIndex(const FolderIndex&) = delete;
  FolderIndex& operator=(const FolderIndex&) = delete;

  // Reads the host folder's names. A folder that may be read but not searched, and has entries,
  // gives ERROR_ACCESS_DENIED: none of them could be stat'ed or opened. Short names are made in
  // the OEM page of `codePage`, which must outlive the index.
  static Result<std::shared_ptr<const FolderIndex>> Read(
      const std::string& hostFolder, const text::CodePage& codePage = text::CodePage::Utf8());
  // From given entries (names and stats); for tests and for in-memory folders.
  static std::shared_ptr<const FolderIndex> FromEntries(
      std::vector<HostEntry> entries, const text::CodePage& codePage = text::CodePage::Utf8());

  // The entries in listing order, each made on demand from the index's texts: an index keeps
  // nine bytes an entry for them.
  class Entries {
   public:
    class Iterator {
     public:
      Iterator(const FolderIndex* index, size_t i) : index_(index), i_(i) {}
      FolderEntry operator*() const { return index_->Entry(i_); }
      Iterator& operator++() { return ++i_, *this; }
      bool operator==(const Iterator&) const = default;

     private:
      const FolderIndex* index_;
      size_t i_;
    };
    explicit Entries(const FolderIndex* index) : index_(index) {}
    FolderEntry operator[](size_t i) const { return index_->Entry(i); }
    size_t size() const { return index_->size(); }
    Iterator begin() const { return {index_, 0}; }
    Iterator end() const { return {index_, size()}; }

   private:
    const FolderIndex* index_;
  };
  Entries entries() const { return Entries(this); }
  size_t size() const { return hasAlias_.size(); }
  // The type readdir gave, or else what a stat of this entry alone says (following links).
  bool IsDirectory(size_t i) const;
  // False for an entry the host cannot stat (a link that loops, an entry gone since the read):
  // lookups do not find it and searches leave it out, as if it were not there. Known from
  // readdir's type for most entries; a link or an entry of unknown type is stat'ed alone.
  bool Present(size_t i) const;
  // Whether readdir called the entry a regular file (a link or an entry of unknown type is
  // none, whatever it leads to).
  bool ReadAsFile(size_t i) const { return kinds_[i] == Kind::File; }
  // The upper-case 8.3 form: the name itself, or the alias.
  std::string_view ShortName(size_t i) const;
  // The alias; empty when the name is its own short form.
  std::string_view AlternateName(size_t i) const {
    return hasAlias_[i] ? ShortName(i) : std::string_view{};
  }

  // Takes every entry's stat and assigns the aliases, once for the index; true when this call
  // did, so the stats are as of now.
  bool TakeDetails() const;
  bool DetailsTaken() const { return detailed_; }
  // ERROR_SUCCESS, or why the folder could not be opened for its stats (out of descriptors or
  // memory, a permission lost): then its entries read as absent, and the index is not to be
  // used or kept, since a folder that merely failed lists all it holds when read again.
  WinError DetailsError() const { return detailsError_; }
  // As stat'ed by TakeDetails (the inode number aside: only the aliases' order needs it).
  HostStat Stat(size_t i) const;

  // An exact name first, then the name without regard to case, then a short name.
  std::optional<size_t> Find(std::string_view name) const;
  // Whether the folder's names are exactly these (any order).
  bool SameNames(const std::vector<std::string>& names) const;

 private:
  // Directory, File and Other (a device, pipe or socket) as readdir tells; an Unknown one is
  // stat'ed when asked for and becomes a Directory, Other or Gone.
  enum class Kind : uint8_t { Unknown, Directory, File, Other, Gone };
  struct Unsorted;
  // What a listing reports of an entry's stat, in 36 bytes where a HostStat takes 80: each
  // time in one number (seconds and nanoseconds, from 1698 to 2242), any time beyond that range
  // kept aside.
#pragma pack(push, 4)
  struct KeptStat {
    uint64_t times[3];  // birth, access, write
    uint64_t size;
    uint16_t mode;  // type and permission bits take 16
    uint8_t flags;
    uint8_t dosAttrib;  // the kept DOS attributes (read-only, hidden, system, archive)
  };
#pragma pack(pop)
  static_assert(sizeof(KeptStat) == 36, "a million entries' stats in 36 MB");
  static constexpr uint8_t kHasBirthTime = 1, kTimesAside = 2, kHasDosAttrib = 4;

  // stats_[i] from `st`; may be called from several threads for different entries.
  void Keep(size_t i, const HostStat& st) const;
  // One of the times Keep kept (0 birth, 1 access, 2 write).
  timespec TimeOf(size_t i, int which) const;
  static std::shared_ptr<FolderIndex> Build(Unsorted&& unsorted, const text::CodePage& codePage);
  std::string_view Name(size_t i) const {
    return {&nameText_[nameAt_[i]], nameAt_[i + 1] - nameAt_[i] - 1};
  }
  std::string_view Folded(size_t i) const {
    return {&foldedText_[foldedAt_[i]], foldedAt_[i + 1] - foldedAt_[i]};
  }
  FolderEntry Entry(size_t i) const {
    return {Name(i), Folded(i), hasAlias_[i] != 0};
  }
  static Kind KindOfType(uint8_t direntType);
  // The kind, stat'ing the entry alone where readdir did not tell.
  Kind KindOf(size_t i) const;
  // The aliases, from the stats taken and the entries' inode numbers.
  void AssignAliases(const uint64_t* inodes) const;
  // Before TakeDetails: the aliases of every entry whose alias ends in `extension`, from the
  // stats of those entries alone (and of folders and links, for the ages).
  void GiveEarlyAliases(std::string_view extension) const;
  uint32_t ExtensionId(std::string_view extension) const;

  std::string folder_;                        // the host folder; empty for given entries
  const text::CodePage* codePage_ = nullptr;  // the short names' pages
  std::unique_ptr<char[]> nameText_;          // the names in listing order, each followed by a zero
  std::unique_ptr<char[]> foldedText_;        // the folded names, in listing order
  std::vector<uint32_t> nameAt_, foldedAt_;   // where each entry's starts; one more for the end
  std::vector<uint8_t> hasAlias_;             // FolderEntry::hasAlias
  mutable std::vector<Kind> kinds_;
  // The first listed of case twins.
  NameTable byFolded_{[this](uint32_t i) { return Folded(i); }};

  // Taken by TakeDetails.
  mutable bool detailed_ = false;
  mutable WinError detailsError_ = ERROR_SUCCESS;
  mutable std::unique_ptr<KeptStat[]> stats_;
  mutable std::unordered_map<uint32_t, std::array<timespec, 3>> timesAside_;
  mutable std::mutex timesAsideMutex_;    // Keep's threads
  mutable std::vector<uint8_t> present_;  // stat'ed
  mutable ShortNames shortNames_;         // the aliases among them never equal a folded name
  // Given by GiveEarlyAliases, as TakeDetails gives them too.
  mutable std::unordered_map<std::string, uint32_t> earlyExtensionIds_;
  mutable std::vector<uint32_t> earlyExtensionOf_;   // each entry's extension id
  mutable std::unordered_set<uint32_t> earlyGiven_;  // extensions whose aliases are given
  mutable std::unordered_map<size_t, std::string> earlyAliases_;
  mutable std::unordered_map<std::string, size_t> earlyEntryOf_;
};

}  // namespace machine::hostfs
