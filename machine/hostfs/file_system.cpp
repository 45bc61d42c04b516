#include "machine/hostfs/file_system.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "machine/hostfs/case_fold.h"
#include "machine/hostfs/host_path.h"
#include "machine/hostfs/wildcard_dos.h"

namespace machine::hostfs {
namespace {

constexpr std::string_view kDots[] = {".", ".."};

// Drive roots are kept joinable ("" for the host root); the host wants "/" for that one.
std::string HostDir(const std::string& joinable) {
  // The walk keeps "" for the host root so that adding "/" and "etc" gives "/etc" and not "//etc".
  // The conversion is made just before a folder is opened, stat'ed or handed out.
  return joinable.empty() ? "/" : joinable;
}

bool HasWildcards(std::string_view part) {
  // Besides * and ?, Win32 takes <, > and the double quote as wildcards. The answer decides
  // whether FindFirstFile matches a pattern or looks up one name.
  return part.find_first_of("*?<>\"") != std::string_view::npos;
}

// The folder's text and the last part of a search pattern ("C:\DIR\" and "*.TXT", "C:" and
// "*.TXT" for "C:*.TXT", "" and the whole for a bare name).
std::pair<std::string_view, std::string_view> SplitLast(std::string_view pattern) {
  // The colon counts as the cut only when there is no separator. The separator stays with the
  // folder's text: "C:\*.TXT" must give "C:\", the root, because "C:" alone would mean the current
  // directory of C:.
  size_t cut = pattern.find_last_of("\\/");
  if (cut == std::string_view::npos && pattern.size() >= 2 && pattern[1] == ':') cut = 1;
  if (cut == std::string_view::npos) return {{}, pattern};
  return {pattern.substr(0, cut + 1), pattern.substr(cut + 1)};
}

Status CheckPart(std::string_view part) {
  // Length is counted in bytes: 255 pass, 256 fail. An empty part passes both checks.
  if (part.size() > kNameMax) return {ERROR_FILENAME_EXCED_RANGE};
  for (const char c : part) {
    if (IsForbiddenNameChar(static_cast<unsigned char>(c))) return {ERROR_INVALID_NAME};
  }
  return {};
}

uint16_t DosErrorOf(WinError error) {
  // DOS callers get 2 or 3 and nothing else, so ERROR_INVALID_NAME or ERROR_ACCESS_DENIED from a
  // walk also becomes 3.
  return error == ERROR_FILE_NOT_FOUND ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

}  // namespace

struct FileSystem::Walk {
  char drive = 0;        // 0 for a share
  std::string root;      // the root as DosPath::Root gives it
  std::string host;      // joinable host path
  std::string longPath;  // root and the entries' own names
  std::vector<std::string> longParts;
  // Each part's folder index and entry, for its short name; no index for a new last part.
  std::vector<std::pair<std::shared_ptr<const FolderIndex>, size_t>> entries;
  std::string name;  // host name of the last part; empty at a root
  // These defaults describe a root, where the walk's loop does not run at all.
  bool exists = true, isDirectory = true;
  std::string newName;

  // A root, of a drive or a share: no part walked.
  bool IsRoot() const { return entries.empty(); }
  // The parts' short names (a new last part in upper case), taken only when asked for: an
  // alias needs its folder's stats.
  std::vector<std::string> DosParts() const {
    std::vector<std::string> parts;
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto& [index, at] = entries[i];
      parts.push_back(index ? std::string(index->ShortName(at)) : AsciiUpperText(longParts[i]));
    }
    return parts;
  }
  // Root and short names ("C:\PROGRA~1").
  std::string DosPath() const {
    std::string out = AsciiUpperText(root);
    for (const std::string& part : DosParts()) out.append("\\").append(part);
    if (IsRoot() && drive != 0) out += '\\';
    return out;
  }
  // The parts to keep as a drive's current directory, in a form kernel32 can give back: the
  // long names where they fit, else the short ones, which resolve to the same folder.
  std::optional<std::vector<std::string>> CurrentParts() const {
    if (FitsAsCurrentDirectory(longPath)) return longParts;
    if (FitsAsCurrentDirectory(DosPath())) return DosParts();
    return std::nullopt;
  }
};

FileSystem::FileSystem(const HostFsConfig& config, const text::CodePage& codePage)
    : drives_(DriveMap::Build(config)), codePage_(codePage), folders_(codePage) {
  std::string host = config.hostCurrentDirectory;
  if (host.empty()) {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer)) host = buffer;
  }
  StartIn(host);
}

void FileSystem::StartIn(const std::string& host) {
  std::optional<HostLocation> at = drives_.Locate(host);
  if (!at || at->drive->letter == 0) {
    if (drives_.Find('C')) return;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      if (drives_.Find(letter)) {
        cwd_.SetCurrentDrive(letter);
        break;
      }
    }
    return;
  }
  const char letter = at->drive->letter;
  cwd_.SetCurrentDrive(letter);
  DosPath path;
  path.drive = letter;
  path.parts = std::move(at->parts);
  if (FitsAsCurrentDirectory(path.Format())) {
    cwd_.Set(letter, std::move(path.parts));
    return;
  }
  if (Result<Walk> walk = WalkPath(path, false)) {
    if (std::optional<std::vector<std::string>> parts = walk->CurrentParts()) {
      cwd_.Set(letter, std::move(*parts));
      return;
    }
  }
  startNote_ = "the host folder " + host +
               " has no DOS path short enough to be the current directory, even in short "
               "names; starting in " +
               std::string{letter, ':', '\\'} + " instead";
}

// --- drives

uint32_t FileSystem::GetDriveType(std::optional<std::string_view> root) const {
  const auto typeOf = [&](char letter) {
    const Drive* drive = drives_.Find(letter);
    return drive ? drive->type : platform::DRIVE_NO_ROOT_DIR;
  };
  if (!root) return typeOf(CurrentDrive());
  const std::string_view text = *root;
  if (text.size() >= 2 && IsPathSeparator(text[0]) && IsPathSeparator(text[1])) {
    Result<DosPath> path = ParsePath(text, cwd_);
    if (!path || !path->parts.empty()) return platform::DRIVE_NO_ROOT_DIR;
    return drives_.FindShare(path->server, path->share) ? platform::DRIVE_REMOTE
                                                        : platform::DRIVE_NO_ROOT_DIR;
  }
  if (text.size() >= 2 && text[1] == ':') {
    if (text.size() == 2 || (text.size() == 3 && IsPathSeparator(text[2]))) return typeOf(text[0]);
    return platform::DRIVE_NO_ROOT_DIR;
  }
  if (text.size() == 1 && IsPathSeparator(text[0])) return typeOf(CurrentDrive());
  return platform::DRIVE_NO_ROOT_DIR;  // "", "C", "C?", a relative path: no root
}

std::string FileSystem::GetLogicalDriveStrings() const {
  std::string out;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // The braces build the string from four single characters, so the zero is kept; a string
    // literal would be cut off at it. Drives A: and C: give eight characters.
    if (drives_.Find(letter)) out += std::string{letter, ':', '\\', '\0'};
  }
  return out;
}

// --- resolution

Result<std::string> FileSystem::RootHostFolder(const DosPath& path) const {
  // The two kinds of root fail differently: an unknown share with ERROR_BAD_NETPATH, an unknown
  // letter with ERROR_PATH_NOT_FOUND.
  if (path.IsUnc()) {
    const Drive* share = drives_.FindShare(path.server, path.share);
    if (!share) return ERROR_BAD_NETPATH;
    return share->hostRoot;
  }
  const Drive* drive = drives_.Find(path.drive);
  if (!drive) return ERROR_PATH_NOT_FOUND;
  return drive->hostRoot;
}

Result<FileSystem::Walk> FileSystem::WalkPath(const DosPath& path, bool lastMayBeNew) {
  Result<std::string> root = RootHostFolder(path);
  if (!root) return root.error();
  Walk walk;
  walk.drive = path.drive;
  walk.root = path.Root();
  walk.host = std::move(*root);
  walk.longPath = walk.root;
  for (size_t i = 0; i < path.parts.size(); ++i) {
    const std::string& part = path.parts[i];
    const bool last = i + 1 == path.parts.size();
    if (Status check = CheckPart(part); !check) return check.error;
    Result<FolderCache::Lookup> folder = folders_.Get(HostDir(walk.host));
    if (!folder) return folder.error();
    const FolderIndex& index = *folder->index;
    const std::optional<size_t> found = index.Find(part);
    if (!found) {
      if (index.DetailsError() != ERROR_SUCCESS) return index.DetailsError();  // by its alias
      if (!last) return ERROR_PATH_NOT_FOUND;
      if (!lastMayBeNew) return ERROR_FILE_NOT_FOUND;
      walk.exists = walk.isDirectory = false;
      walk.newName = walk.name = part;
      walk.host += '/' + part;
      walk.longPath += '\\' + part;
      walk.longParts.push_back(part);
      walk.entries.emplace_back(nullptr, 0);
      break;
    }
    const bool isDirectory = index.IsDirectory(*found);
    if (!last && !isDirectory) return ERROR_PATH_NOT_FOUND;
    walk.name = index.entries()[*found].name;
    walk.isDirectory = isDirectory;
    walk.host.append("/").append(walk.name);
    walk.longPath.append("\\").append(walk.name);
    walk.longParts.push_back(walk.name);
    walk.entries.emplace_back(std::move(folder->index), *found);
  }
  if (walk.IsRoot() && !path.IsUnc()) walk.longPath += '\\';
  if (path.trailingSeparator && walk.exists && !walk.isDirectory) return ERROR_PATH_NOT_FOUND;
  return walk;
}

Result<FileSystem::Walk> FileSystem::WalkText(std::string_view text, bool lastMayBeNew) {
  // The length is tested twice, on the text as given and on the full path after parsing. A name of
  // 20 characters passes the first test but fails the second under a current directory of 250. The
  // longest accepted path has 259 characters, which leaves room for the zero.
  if (text.size() >= kWin32PathMax) return ERROR_FILENAME_EXCED_RANGE;
  Result<DosPath> path = ParsePath(text, cwd_);
  if (!path) return path.error();
  if (path->Format().size() >= kWin32PathMax) return ERROR_FILENAME_EXCED_RANGE;
  return WalkPath(*path, lastMayBeNew);
}

Result<ResolvedPath> FileSystem::Resolve(std::string_view path, ResolveMode mode) {
  Result<Walk> walk = WalkText(path, mode == ResolveMode::ParentExisting);
  if (!walk) return walk.error();
  ResolvedPath out;
  out.hostPath = HostDir(walk->host);
  out.longPath = std::move(walk->longPath);
  out.exists = walk->exists;
  out.isDirectory = walk->isDirectory;
  out.isRoot = walk->IsRoot();
  out.newName = std::move(walk->newName);
  return out;
}

std::optional<std::string> FileSystem::DosPathOfHost(std::string_view hostPath, bool dosForm) {
  std::optional<HostLocation> at = drives_.Locate(hostPath);
  if (!at) return std::nullopt;
  DosPath path;
  path.drive = at->drive->letter;
  path.server = at->drive->server;
  path.share = at->drive->share;
  path.parts = std::move(at->parts);
  // The long form is put together from text without a walk. The short form needs the entries, and
  // if the walk fails the long path in upper case is returned instead of nothing.
  if (!dosForm) return path.Format();
  Result<Walk> walk = WalkPath(path, false);
  return walk ? walk->DosPath() : AsciiUpperText(path.Format());
}

// --- current drive and directories

std::string FileSystem::GetCurrentDirectory() const {
  // Built from the stored parts without looking at the host, so a directory removed meanwhile is
  // still reported.
  DosPath path;
  path.drive = CurrentDrive();
  path.parts = cwd_.Of(path.drive);
  return path.Format();
}

Status FileSystem::SetCurrentDirectory(std::string_view path) {
  Result<Walk> walk = WalkText(path, false);
  if (!walk) return {walk.error()};
  if (!walk->isDirectory) return {ERROR_DIRECTORY};
  if (walk->drive == 0) return {ERROR_PATH_NOT_FOUND};  // no current directory on a share
  std::optional<std::vector<std::string>> parts = walk->CurrentParts();
  if (!parts) return {ERROR_FILENAME_EXCED_RANGE};
  cwd_.Set(walk->drive, std::move(*parts));
  cwd_.SetCurrentDrive(walk->drive);
  return {};
}

// --- path forms

Result<FullPathName> FileSystem::GetFullPathName(std::string_view name) const {
  // The qualifier is needed: the bare name would find this member and not the free function. The
  // work is done on text and cwd_, with no lookup in folders_.
  return hostfs::GetFullPathName(name, cwd_);
}

Result<std::string> FileSystem::GetShortPathName(std::string_view path) {
  return RewriteParts(path, true);
}

Result<std::string> FileSystem::GetLongPathName(std::string_view path) {
  return RewriteParts(path, false);
}

// Keeps the path's own form (its root and every separator as written, relative or not, "." and
// ".." parts, a `\\?\` in front) and puts each named part's short or long name in its place.
Result<std::string> FileSystem::RewriteParts(std::string_view text, bool shortForm) {
  if (text.empty()) return ERROR_PATH_NOT_FOUND;
  if (text.size() >= kWin32PathMax) return ERROR_FILENAME_EXCED_RANGE;
  size_t prefixLength = IsNamespacePath(text) ? std::min<size_t>(4, text.size()) : 0;
  const std::string_view body = text.substr(prefixLength);
  const bool verbatimUnc = prefixLength > 0 && body.size() > 4 &&
                           EqualsFolded(body.substr(0, 3), "unc") && IsPathSeparator(body[3]);
  if (verbatimUnc || (prefixLength == 0 && body.size() >= 2 && IsPathSeparator(body[0]) &&
                      IsPathSeparator(body[1]))) {
    size_t at = verbatimUnc ? 4 : 2, separators = 0;
    for (; at < body.size() && separators < 2; ++at) separators += IsPathSeparator(body[at]);
    prefixLength += at;
  } else if (body.size() >= 2 && body[1] == ':') {
    prefixLength += body.size() > 2 && IsPathSeparator(body[2]) ? 3 : 2;
  } else if (!body.empty() && IsPathSeparator(body[0])) {
    prefixLength += 1;
  }
  Result<DosPath> base = ParsePath(prefixLength > 0 ? text.substr(0, prefixLength) : ".", cwd_);
  if (!base) return base.error();
  Result<Walk> walk = WalkPath(*base, false);
  if (!walk) return walk.error() == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : walk.error();

  Result<std::string> root = RootHostFolder(*base);
  std::vector<std::string> hosts{*root};  // the host folder of each level from the root
  for (const std::string& part : walk->longParts) hosts.push_back(hosts.back() + '/' + part);

  std::string out(text.substr(0, prefixLength));
  std::string_view rest = text.substr(prefixLength);
  while (!rest.empty()) {
    size_t end = 0, after = 0;
    while (end < rest.size() && !IsPathSeparator(rest[end])) ++end;
    for (after = end; after < rest.size() && IsPathSeparator(rest[after]);) ++after;
    const std::string_view part = rest.substr(0, end), separators = rest.substr(end, after - end);
    rest.remove_prefix(after);
    const bool last = rest.empty();
    const std::string name = TrimPart(part, last && separators.empty());
    if (!part.empty() && name.empty()) break;
    std::string piece = name;
    if (name == "..") {
      if (hosts.size() > 1) hosts.pop_back();
    } else if (!name.empty() && name != ".") {
      if (Status check = CheckPart(name); !check) return check.error;
      Result<FolderCache::Lookup> folder = folders_.Get(HostDir(hosts.back()));
      if (!folder) return folder.error();
      const FolderIndex& index = *folder->index;
      const std::optional<size_t> found = index.Find(name);
      if (!found && index.DetailsError() != ERROR_SUCCESS) return index.DetailsError();
      if (!found) return last ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
      if (!last && !index.IsDirectory(*found)) return ERROR_PATH_NOT_FOUND;
      const FolderEntry& entry = index.entries()[*found];
      piece = shortForm && entry.hasAlias ? index.ShortName(*found) : entry.name;
      hosts.push_back(hosts.back() + '/' + std::string(entry.name));
    }
    out.append(piece).append(separators);  // the separators as written, doubled ones too
  }
  return out;
}

// --- attributes

Result<EntryInfo> FileSystem::InfoOf(const Walk& walk) {
  Result<HostStat> st = StatHostPath(HostDir(walk.host));
  if (!st) return ERROR_FILE_NOT_FOUND;
  EntryInfo info = EntryInfoOf(walk.name, *st);
  // A drive's root reads as a plain folder, whatever the host's permissions on it.
  if (walk.IsRoot()) info.attributes = platform::FILE_ATTRIBUTE_DIRECTORY;
  return info;
}

Result<EntryInfo> FileSystem::GetFileInformation(std::string_view path) {
  Result<Walk> walk = WalkText(path, false);
  if (!walk) return walk.error();
  return InfoOf(*walk);
}

// --- Win32 search

Result<Win32Search> FileSystem::FindFirstFile(std::string_view pattern) {
  if (pattern.size() >= kWin32PathMax) return ERROR_FILENAME_EXCED_RANGE;
  if (pattern.empty()) return ERROR_PATH_NOT_FOUND;
  const auto [folderText, last] = SplitLast(pattern);
  if (last.empty()) {  // a folder with a trailing separator names no entry; a missing one no path
    Result<Walk> folder = WalkText(folderText, false);
    if (folder) return ERROR_FILE_NOT_FOUND;
    return folder.error() == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : folder.error();
  }
  std::optional<Win32Pattern> wild;
  std::string literal;
  Result<DosPath> folderPath = ERROR_INVALID_NAME;
  if (HasWildcards(last)) {
    folderPath = ParsePath(folderText.empty() ? std::string_view(".") : folderText, cwd_);
    wild.emplace(last);
  } else {
    folderPath = ParsePath(pattern, cwd_);
    if (folderPath && folderPath->parts.empty()) return ERROR_FILE_NOT_FOUND;  // a root
    if (folderPath) {
      literal = std::move(folderPath->parts.back());
      folderPath->parts.pop_back();
      if (Status check = CheckPart(literal); !check) return check.error;
    }
  }
  if (!folderPath) return folderPath.error();
  folderPath->trailingSeparator = false;  // the folder itself is meant, whatever it is
  if (folderPath->Format().size() + last.size() >= kWin32PathMax) {
    return ERROR_FILENAME_EXCED_RANGE;
  }
  Result<Walk> walk = WalkPath(*folderPath, false);
  if (!walk) return walk.error() == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : walk.error();
  if (!walk->isDirectory) return ERROR_DIRECTORY;
  const std::string host = HostDir(walk->host);
  Result<FolderCache::Lookup> folder =
      folders_.Get(host, wild ? FolderCache::Purpose::Search : FolderCache::Purpose::Walk);
  if (!folder) return folder.error();

  std::optional<size_t> single;
  if (!wild) {
    single = folder->index->Find(literal);
    if (!single && folder->index->DetailsError() != ERROR_SUCCESS) {
      return folder->index->DetailsError();
    }
    if (!single) return ERROR_FILE_NOT_FOUND;
  }
  // One named entry is stat'ed alone as it is yielded; a pattern wants the folder's stats.
  const bool statsCurrent = wild && folder->index->TakeDetails();
  if (const WinError failed = folder->index->DetailsError(); failed != ERROR_SUCCESS) {
    return failed;
  }
  std::shared_ptr<const FolderCache::Vouch> vouch;
  if (wild && !statsCurrent) vouch = folders_.VouchFor(host, *folder->index);
  Win32Search search(std::move(folder->index), walk->host, std::move(wild),
                     !walk->IsRoot() && !single, statsCurrent, std::move(vouch));
  if (single) search.single_ = search.position_ = *single;  // no dots with a single entry
  if (!search.Skip()) return ERROR_FILE_NOT_FOUND;
  return search;
}

// --- the DOS view

std::vector<std::string> FileSystem::DosCurrentParts(char letter) {
  DosPath path;
  path.drive = letter;
  path.parts = cwd_.Of(letter);
  if (Result<Walk> walk = WalkPath(path, false)) return walk->DosParts();
  for (std::string& part : path.parts) part = AsciiUpperText(part);  // a folder removed meanwhile
  return path.parts;
}

Result<std::string> FileSystem::DosGetCurrentDirectory(uint8_t drive) {
  const char letter = drive == 0 ? CurrentDrive() : static_cast<char>('A' + drive - 1);
  // The range test comes first, so a number above 26 is refused before its letter is looked up. 0
  // is the current drive and 3 gives C:.
  if (drive > 26 || !drives_.Find(letter)) return ERROR_INVALID_DRIVE;
  DosPath path;
  path.drive = letter;
  path.parts = DosCurrentParts(letter);
  return path.Format();
}

uint16_t FileSystem::DosChangeDirectory(std::string_view path) {
  const bool names_drive = path.size() >= 2 && path[1] == ':';
  if (names_drive && !drives_.Find(path[0])) return ERROR_INVALID_DRIVE;
  Result<Walk> walk = WalkText(path, false);
  if (!walk || !walk->isDirectory || walk->drive == 0) return ERROR_PATH_NOT_FOUND;
  std::optional<std::vector<std::string>> parts = walk->CurrentParts();
  if (!parts) return ERROR_PATH_NOT_FOUND;
  cwd_.Set(walk->drive, std::move(*parts));
  if (names_drive) cwd_.SetCurrentDrive(walk->drive);
  return 0;
}

std::string FileSystem::DosExpandPath(std::string_view ansiName) {
  const char letter =
      ansiName.size() >= 2 && ansiName[1] == ':' ? AsciiUpper(ansiName[0]) : CurrentDrive();
  CurrentDirectories dos;
  dos.SetCurrentDrive(CurrentDrive());
  if (drives_.Find(letter)) {
    std::vector<std::string> parts = DosCurrentParts(letter);
    for (std::string& part : parts) part = codePage_.ToAnsi(part);
    dos.Set(letter, std::move(parts));
  }
  // Upper case beyond ASCII as the page has it: through the host's case folding and back. A
  // character's upper case may be longer (UTF-8 has such pairs), so the limit is kept after it.
  std::string expanded =
      codePage_.ToAnsi(FoldCase(codePage_.FromAnsi(ExpandDosPath(ansiName, dos))));
  if (expanded.size() > kDosPathMax) expanded.resize(kDosPathMax);
  return expanded;
}

Result<uint8_t> FileSystem::DosGetFileAttributes(std::string_view path) {
  Result<Walk> walk = WalkText(path, false);
  if (!walk) return static_cast<WinError>(DosErrorOf(walk.error()));
  Result<EntryInfo> info = InfoOf(*walk);
  if (!info) return ERROR_FILE_NOT_FOUND;
  return DosAttributes(info->attributes);
}

uint16_t FileSystem::DosFindFirst(std::string_view pattern, uint8_t attrMask,
                                  platform::DosSearchRec& rec) {
  const auto [folderText, last] = SplitLast(pattern);
  Result<DosPath> folderPath =
      ParsePath(folderText.empty() ? std::string_view(".") : folderText, cwd_);
  if (!folderPath) return ERROR_PATH_NOT_FOUND;
  Result<Walk> walk = WalkPath(*folderPath, false);
  if (!walk || !walk->isDirectory) return ERROR_PATH_NOT_FOUND;
  DosSearchState state;
  state.folderId = folders_.FolderId(HostDir(walk->host));
  state.attrMask = attrMask;
  state.subFolder = !walk->IsRoot();
  // Short names are upper case beyond ASCII too, so the pattern is made so.
  state.pattern = Dos11Pattern(codePage_.ToAnsi(FoldCase(last, codePage_)));
  return DosScan(state, rec);
}

uint16_t FileSystem::DosFindNext(platform::DosSearchRec& rec) {
  // The record is the whole search: nothing has to be closed, and a copied record continues on its
  // own. One that cannot be decoded ends the search.
  const std::optional<DosSearchState> state = DecodeDosSearchState(rec.Reserved);
  return state ? DosScan(*state, rec) : uint16_t{ERROR_NO_MORE_FILES};
}

uint16_t FileSystem::DosScan(DosSearchState state, platform::DosSearchRec& rec) {
  const std::string* folderName = folders_.FolderOfId(state.folderId);
  if (!folderName) return ERROR_NO_MORE_FILES;
  const std::string& folder = *folderName;  // ids are only added by FolderId, not called here
  Result<FolderCache::Lookup> look = folders_.Get(folder);
  if (!look) return ERROR_NO_MORE_FILES;  // the folder is gone
  const FolderIndex& index = *look->index;
  const bool statsCurrent = index.TakeDetails();
  if (index.DetailsError() != ERROR_SUCCESS) return static_cast<uint16_t>(index.DetailsError());
  const size_t dots = state.subFolder ? 2 : 0, total = index.size() + dots;
  for (size_t pos = state.position; pos < total; ++pos) {
    const bool entry = pos >= dots;
    const size_t i = pos - dots;
    if (entry && !index.Present(i)) continue;
    const std::string_view name = entry ? index.entries()[i].name : kDots[pos];
    const std::string shortName = codePage_.ToAnsi(entry ? index.ShortName(i) : kDots[pos]);
    const uint8_t attr =
        entry ? DosAttributes(Win32Attributes(name, index.Stat(i))) : platform::faDirectory;
    if (!Matches11(state.pattern, Dos11Name(shortName)) || !DosAttrMatches(attr, state.attrMask)) {
      continue;
    }
    Result<HostStat> fresh = entry && statsCurrent ? Result<HostStat>(index.Stat(i))
                                                   : StatHostPath(folder + '/' + std::string(name));
    const HostStat st = fresh ? *fresh : entry ? index.Stat(i) : HostStat{};
    const EntryInfo info = EntryInfoOf(name, st);
    rec.Attr = entry ? DosAttributes(info.attributes) : attr;
    rec.Time = DosPackedTime(st.writeTime);  // last write, packed local time
    rec.Size = static_cast<uint32_t>(info.size);
    std::memset(rec.Name, 0, sizeof rec.Name);
    std::memcpy(rec.Name, shortName.data(), std::min(shortName.size(), sizeof rec.Name - 1));
    state.position = static_cast<uint32_t>(pos + 1);
    EncodeDosSearchState(state, rec.Reserved);
    return 0;
  }
  state.position = static_cast<uint32_t>(total);
  EncodeDosSearchState(state, rec.Reserved);
  return ERROR_NO_MORE_FILES;
}

}  // namespace machine::hostfs
