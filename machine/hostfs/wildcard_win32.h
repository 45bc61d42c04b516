// Win32 wildcard matching: the pattern rewritten as the platform does, then matched against a
// name with the DOS-compatible wildcards of the NT file systems.
#pragma once

#include <string_view>
#include <vector>

namespace machine::hostfs {

class Win32Pattern {
 public:
  // Trailing periods and spaces are dropped; when the pattern's last character is a period the
  // rest matches only names without an extension ("*." as "<\"", "a?." as "a>\""). '?' matches
  // one character but never a period, and zero at a period or the end; '.' before '*' or '?'
  // matches a period or the end; '*' before a period stops at the name's last period; "*.*"
  // matches every name. '<', '>' and '"' are those DOS wildcards themselves.
  explicit Win32Pattern(std::string_view pattern);

  bool HasWildcards() const { return wild_; }
  // `foldedName` is FoldCase of the name; case plays no part.
  bool Matches(std::string_view foldedName) const;
  // The "." and ".." entries of a folder come or go together, as Windows lists them: when the
  // pattern matches the empty name or ".", so "?" and "<" list them beside "a".
  bool MatchesDotEntry() const;
  // The long name, then the short name when it differs.
  bool MatchesEntry(std::string_view foldedName, std::string_view shortName) const;

 private:
  enum class Op : char { Literal, Star, DosStar, DosQm, DosDot };
  struct Step {
    Op op;
    char c;  // the folded byte of a Literal
  };
  std::vector<Step> program_;
  mutable std::vector<char> states_, next_;  // scratch of Matches, sized once
  bool wild_ = false;
  bool matchAll_ = false;
};

}  // namespace machine::hostfs
