// One host folder's names, indexed once: every entry with its short name, in the order NTFS
// lists them (by name without regard to case), with lookups by name and alias in O(1) average.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/hostfs/attributes.h"
#include "machine/hostfs/name_table.h"
#include "machine/hostfs/result.h"

namespace machine::hostfs {

struct FolderEntry {
  std::string name;       // host bytes
  std::string folded;     // FoldCase(name)
  std::string shortName;  // upper-case 8.3 form: the alias, or the name itself
  bool hasAlias = false;  // false when the name already is a legal 8.3 name
  bool isDirectory = false;
  HostStat stat;  // as read when the folder was indexed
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

  // Reads the host folder: readdir, then a stat of each entry.
  static Result<std::shared_ptr<const FolderIndex>> Read(const std::string& hostFolder);
  // From given entries (names and stats); for tests and for in-memory folders.
  static std::shared_ptr<const FolderIndex> FromEntries(std::vector<FolderEntry> entries);

  const std::vector<FolderEntry>& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }

  // An exact name first, then the name without regard to case, then a short name.
  std::optional<size_t> Find(std::string_view name) const;
  // Whether the folder's names are exactly these (any order).
  bool SameNames(const std::vector<std::string>& names) const;

 private:
  void BuildLookups();
  std::optional<size_t> FindExact(std::string_view name, std::string_view folded) const;

  std::vector<FolderEntry> entries_;
  // Folded names (the first listed of case twins) and aliases, which never equal a folded name.
  NameTable lookup_;
};

}  // namespace machine::hostfs
