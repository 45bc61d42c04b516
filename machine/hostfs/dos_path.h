// A DOS or Win32 path's text taken apart and made absolute against the machine's current
// drive and directories; no file system is touched.
#pragma once

#include <array>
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
};

// Both separators, repeated ones collapsing; "X:name" is relative to X:'s current directory,
// "\name" to the current drive's root; ".." never climbs above the root; a part that ends in a
// single period loses it, and the last part loses its trailing periods and spaces unless a
// separator follows. Errors: ERROR_INVALID_NAME for an empty path or a drive that is no letter,
// ERROR_BAD_PATHNAME for a UNC name without a share.
Result<DosPath> ParsePath(std::string_view text, const CurrentDirectories& cwd);

// A part as Windows reads it: the last part (no separator after it) loses its trailing periods
// and spaces; an inner part that ends in a single period loses that period. "." and ".." and
// parts of three or more periods stay as they are inside a path.
std::string TrimPart(std::string_view part, bool last);

inline bool IsPathSeparator(char c) {
  return c == '\\' || c == '/';
}
// Whether a path names its drive or starts at a root ("C:x", "\\x", "/x"), so that no folder
// is put before it.
inline bool IsRootedPath(std::string_view path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && IsPathSeparator(path[0]));
}

// Characters no Win32 name may hold: '"' '*' ':' '<' '>' '?' '|' and control characters.
bool IsForbiddenNameChar(unsigned char c);

}  // namespace machine::hostfs
