/*
 * Takes paths apart and completes them as short strings. Positions count from 1, so the one
 * LastSeparator gives is also the number of characters up to and including the separator, which
 * ExtractDir uses as a length and ExtractName as a start.
 */
#include "paths/path_strings.h"

#include <cstddef>
#include <string_view>

namespace paths {
namespace {

// Position (from 1) of the last separator; 0 when there is none.
size_t LastSeparator(std::string_view s) {
  for (size_t i = s.size(); i > 0; --i)
    if (IsSeparator(s[i - 1])) return i;
  return 0;
}

}  // namespace

bool IsUncName(const ShortString& s) {
  return s.Length() > 3 && s.At(1) == '\\' && s.At(2) == '\\';
}

ShortString AddTrailingBackslash(const ShortString& s) {
  if (!s.Empty() && s.At(s.Length()) == '\\') return s;
  return s + "\\";
}

ShortString ExtractDir(const ShortString& s) {
  const std::string_view text = s.View();
  if (!text.empty() && (text[0] == '/' || text[0] == '\\') && !IsUncName(s))
    return ShortString(text.substr(0, 1));
  size_t i = LastSeparator(text);
  if (i == 0) return ShortString();
  // In C:\DOS\A.TXT the separator at 7 is dropped, giving C:\DOS. In C:\A.TXT the one at 3 follows
  // the colon and stays, giving C:\.
  if (i > 1 && !IsSeparator(s.At(i - 1)) && s.At(i) != ':') --i;
  return ShortString(text.substr(0, i));
}

ShortString ExtractName(const ShortString& s) {
  return ShortString(s.View().substr(LastSeparator(s.View())));
}

ShortString RemoveChar(const ShortString& s, char c) {
  ShortString result;
  for (char x : s.View())
    if (x != c) result += std::string_view(&x, 1);
  return result;
}

platform::FarPtr AsZeroTerminated(platform::Memory& memory, platform::FarPtr var) {
  const uint8_t length = memory.Load<uint8_t>(var);
  const platform::FarPtr first = var + 1;
  // The length is tested first, as an empty string has no last character to read.
  if (length == 0 || memory.Load<char>(first + (length - 1u)) != '\0')
    memory.Store<char>(first + length, '\0');
  return first;
}

}  // namespace paths
