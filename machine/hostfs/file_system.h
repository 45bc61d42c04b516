// The host's files as the machine's drives: current drive and directories, path forms, path
// resolution to host paths, attributes and the Win32 and DOS searches. kernel32 and the DOS
// services share one FileSystem, so both see the same current drive and directories; the host
// process never changes its own working directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/hostfs/attributes.h"
#include "machine/hostfs/dos_path.h"
#include "machine/hostfs/dos_search.h"
#include "machine/hostfs/drive_map.h"
#include "machine/hostfs/folder_cache.h"
#include "machine/hostfs/full_path.h"
#include "machine/hostfs/result.h"
#include "machine/hostfs/win32_search.h"
#include "platform/dos_records.h"

namespace machine::hostfs {

// A path resolved to the host.
struct ResolvedPath {
  std::string hostPath;  // absolute host path
  std::string longPath;  // the full Win32 path with the entries' own names ("C:\Program Files")
  bool exists = false;   // false: the last part is a new name in an existing folder
  bool isDirectory = false;
  bool isRoot = false;
  std::string newName;  // the new last part when !exists, trailing periods and spaces trimmed
};

enum class ResolveMode {
  Existing,       // every part must exist
  ParentExisting  // the last part may be new (create, mkdir, move target)
};

// Paths longer than this (with their terminating zero) fail with ERROR_FILENAME_EXCED_RANGE.
inline constexpr size_t kWin32PathMax = 260;
// A name part longer than this fails likewise.
inline constexpr size_t kNameMax = 255;

// Whether a full path can be a current directory: room for the backslash Windows adds and the
// terminating zero.
inline bool FitsAsCurrentDirectory(std::string_view fullPath) {
  return fullPath.size() + 2 <= kWin32PathMax;
}

class FileSystem {
 public:
  // The current directory is the host's current folder where a drive holds it: its long form
  // where that fits a current directory, else its short form, else the drive's root (and
  // StartNote says so). A folder no drive holds leaves C:, or the first drive there is, current.
  // Short names are made in `codePage`'s OEM page, and the DOS search's names are in its ANSI
  // page; every other name is host text.
  explicit FileSystem(const HostFsConfig& config = {},
                      const text::CodePage& codePage = text::CodePage::Utf8());
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  FolderCache& folders() { return folders_; }
  const text::CodePage& codePage() const { return codePage_; }
  // Why the current directory is not the host's current folder; empty when it is or no drive
  // holds that folder.
  const std::string& StartNote() const { return startNote_; }

  // --- drives
  // `root` none (NULL) or "\": the current drive. "C:\" and "C:" name C:; any other path (""
  // and "C" included) or a letter that is no drive gives DRIVE_NO_ROOT_DIR;
  // "\\SERVER\SHARE\" a mapped share.
  uint32_t GetDriveType(std::optional<std::string_view> root) const;
  uint32_t GetLogicalDrives() const { return drives_.LogicalDrivesMask(); }
  // "A:\", "C:\", ... each followed by its zero; the caller adds the final zero.
  std::string GetLogicalDriveStrings() const;

  // --- current drive and directories
  char CurrentDrive() const { return cwd_.CurrentDrive(); }
  const CurrentDirectories& currentDirectories() const { return cwd_; }
  // Long form, e.g. "C:\Program Files".
  std::string GetCurrentDirectory() const;
  // Makes the directory current on its drive and that drive current, kept in long names where
  // they fit a current directory, else in short names. ERROR_PATH_NOT_FOUND,
  // ERROR_FILE_NOT_FOUND, ERROR_DIRECTORY (not a folder), ERROR_FILENAME_EXCED_RANGE.
  Status SetCurrentDirectory(std::string_view path);

  // --- path forms
  Result<FullPathName> GetFullPathName(std::string_view name) const;
  // Every part must exist; a relative path stays relative; a part without alias keeps its
  // long name.
  Result<std::string> GetShortPathName(std::string_view path);
  // Every part replaced by its entry's long name; every part must exist.
  Result<std::string> GetLongPathName(std::string_view path);

  // --- resolution to host paths, for open, create, delete, move, copy, mkdir, rmdir
  // Errors: ERROR_PATH_NOT_FOUND (a folder on the way is missing, no such drive or share),
  // ERROR_FILE_NOT_FOUND (the last part is missing in Existing mode), ERROR_INVALID_NAME
  // (forbidden characters), ERROR_FILENAME_EXCED_RANGE, ERROR_ACCESS_DENIED (unreadable folder).
  Result<ResolvedPath> Resolve(std::string_view path, ResolveMode mode = ResolveMode::Existing);
  // The DOS path of a host path, if a drive holds it ("C:\TMP"): short names when `dosForm`.
  std::optional<std::string> DosPathOfHost(std::string_view hostPath, bool dosForm);

  // --- attributes
  // Attributes, size (0 for a folder) and times; a root has FILE_ATTRIBUTE_DIRECTORY.
  Result<EntryInfo> GetFileInformation(std::string_view path);

  // --- Win32 search
  // Positioned before the first match; ERROR_FILE_NOT_FOUND when nothing matches,
  // ERROR_PATH_NOT_FOUND when the folder does not exist.
  Result<Win32Search> FindFirstFile(std::string_view pattern);

  // --- the DOS view
  // "C:\PROGRA~1" for drive 0 (current), 1 (A:), 2 (B:) ...; ERROR_INVALID_DRIVE.
  Result<std::string> DosGetCurrentDirectory(uint8_t drive);
  // A leading "X:" also makes X current. 0, 3 (path not found) or 15 (invalid drive).
  uint16_t DosChangeDirectory(std::string_view path);
  // In the ANSI page, `name` and the result alike: the parts are cut to 8.3 in its bytes.
  std::string DosExpandPath(std::string_view ansiName);
  // The DOS attribute byte; errors 2 and 3.
  Result<uint8_t> DosGetFileAttributes(std::string_view path);
  // 0 with the first or next entry in `rec` and the search's state in rec.Reserved; else 2, 3
  // or 18.
  uint16_t DosFindFirst(std::string_view pattern, uint8_t attrMask, platform::DosSearchRec& rec);
  uint16_t DosFindNext(platform::DosSearchRec& rec);

 private:
  struct Walk;
  void StartIn(const std::string& hostCurrentFolder);
  Result<std::string> RootHostFolder(const DosPath& path) const;
  Result<Walk> WalkPath(const DosPath& path, bool lastMayBeNew);
  // The short names of the drive's current directory; the stored names in upper case when
  // that folder has gone.
  std::vector<std::string> DosCurrentParts(char letter);
  Result<Walk> WalkText(std::string_view text, bool lastMayBeNew);
  Result<EntryInfo> InfoOf(const Walk& walk);
  Result<std::string> RewriteParts(std::string_view text, bool shortForm);
  uint16_t DosScan(DosSearchState state, platform::DosSearchRec& rec);

  DriveMap drives_;
  CurrentDirectories cwd_;
  const text::CodePage& codePage_;
  FolderCache folders_;
  std::string startNote_;
};

}  // namespace machine::hostfs
