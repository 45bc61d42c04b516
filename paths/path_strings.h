// Operations on short strings that hold paths or parts of paths. They touch no file system.
#pragma once

#include "platform/far_ptr.h"
#include "platform/memory.h"
#include "platform/short_string.h"

namespace paths {

using platform::ShortString;

// '/', ':' and '\' each end a directory part.
constexpr bool IsSeparator(char c) {
  return c == '/' || c == ':' || c == '\\';
}

// More than 3 characters, the first two backslashes; no further backslash is looked for.
bool IsUncName(const ShortString& s);
// s ending in a backslash, cut to 255 characters (a full string without one stays as it is).
ShortString AddTrailingBackslash(const ShortString& s);
// The directory part of s: a lone leading '/' or '\', else everything before the last separator,
// which stays when it is a drive's colon or follows a colon or another separator.
ShortString ExtractDir(const ShortString& s);
// The part of s after its last separator; s itself when it has none.
ShortString ExtractName(const ShortString& s);
// s without any c.
ShortString RemoveChar(const ShortString& s, char c);

// `var` is a short-string variable in task memory. Stores a zero directly behind its characters
// (in the extra byte for a 255-character string) unless the last one already is zero, and gives
// the far pointer to its first character. The variable's length and characters stay as they
// were; the pointer is valid while the variable lives and is not changed.
platform::FarPtr AsZeroTerminated(platform::Memory& memory, platform::FarPtr var);

}  // namespace paths
