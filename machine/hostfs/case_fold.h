// Case folding for name comparison without regard to case. ASCII letters fold always; other
// valid UTF-8 characters fold through towupper in the C.UTF-8 locale (left unchanged when that
// locale is missing); bytes that are not valid UTF-8 stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace machine::hostfs {

std::string FoldCase(std::string_view name);
// FoldCase(name) appended to `out`.
void AppendFolded(std::string_view name, std::string& out);
inline char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
}
// `text` with its ASCII letters in upper case, every other byte as it is.
inline std::string UpperAsciiText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}
bool EqualsFolded(std::string_view a, std::string_view b);

}  // namespace machine::hostfs
