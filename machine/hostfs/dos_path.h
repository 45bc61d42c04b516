// A DOS or Win32 path's text taken apart and made absolute against the machine's current
// drive and directories; no file system is touched.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/hostfs/result.h"

namespace machine::hostfs {

// The machine's current drive and each drive's current directory (parts below the root).
class CurrentDirectories {
 public:
  char CurrentDrive() const { return current_; }
  void SetCurrentDrive(char letter);
  const std::vector<std::string>& Of(char letter) const;
  void Set(char letter, std::vector<std::string> parts);

 private:
  char current_ = 'C';
  std::array<std::vector<std::string>, 26> dirs_;
};

struct DosPath {
  char drive = 0;                  // 'A'..'Z' (upper case); 0 for a UNC path
  std::string server, share;       // for a UNC path, as written
  std::vector<std::string> parts;  // below the root; no "." or ".." left
  bool trailingSeparator = false;  // the text ended in a separator after a part

  bool IsUnc() const { return drive == 0; }
  // "C:" or "\\server\share".
  std::string Root() const;
  // The root, a backslash, the parts joined by backslashes; the trailing separator kept.
  std::string Format() const;
  // The same under another root text (`\\.`, `c:`); `rootSeparator`: a root alone ends in `\`.
  std::string FormatUnder(std::string_view root, bool rootSeparator) const;
};

// Both separators, repeated ones collapsing; "X:name" is relative to X:'s current directory,
// "\name" to the current drive's root; ".." never climbs above the root; an inner part that ends
// in a single period loses it, and the last part loses its trailing periods and spaces unless a
// separator follows. Errors: ERROR_INVALID_NAME for an empty path or a drive that is no letter,
// ERROR_BAD_PATHNAME for a UNC name without a share. `\\?\` and `\\.\` before `X:` or
// `UNC\srv\share` name that path, its parts as written (so a host entry "nul" or "dots." is
// reached); before anything else they are ERROR_PATH_NOT_FOUND.
Result<DosPath> ParsePath(std::string_view text, const CurrentDirectories& cwd);
// Adds the parts of `rest` below the path's root, as ParsePath does.
void AppendPathParts(std::string_view rest, DosPath& path, bool verbatim);

// The DOS device a path names, as written ("nul", "COM1"): its last part, up to a period or a
// colon and without trailing blanks, is AUX, CON, NUL, PRN, COM1-COM9 or LPT1-LPT9 in any case,
// whatever folder comes before it (`C:\x\nul.txt`, `lpt1:`). Paths that begin with two
// separators (UNC, `\\.\`, `\\?\`) name none.
std::optional<std::string> DosDeviceName(std::string_view path);

// A part as Windows reads it: the last part (no separator after it) loses its trailing periods
// and spaces; an inner part that ends in a single period loses that period ("test.." stays, as
// from Vista on), so a full path taken again is the same. "." and ".." and parts of three or
// more periods stay as they are inside a path.
std::string TrimPart(std::string_view part, bool last);

inline bool IsPathSeparator(char c) {
  return c == '\\' || c == '/';
}
// Whether a path names its drive or starts at a root ("C:x", "\\x", "/x"), so that no folder
// is put before it.
inline bool IsRootedPath(std::string_view path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && IsPathSeparator(path[0]));
}

// `\\.\` and `\\?\`, with either separator: the device and verbatim forms of a path.
inline bool IsNamespacePath(std::string_view path) {
  return path.size() >= 3 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]) &&
         (path[2] == '.' || path[2] == '?') && (path.size() == 3 || IsPathSeparator(path[3]));
}

// Characters no Win32 name may hold: '"' '*' ':' '<' '>' '?' '|' and control characters.
bool IsForbiddenNameChar(unsigned char c);

}  // namespace machine::hostfs
