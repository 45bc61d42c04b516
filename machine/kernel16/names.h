// Module and export names as the 16-bit KERNEL and the 32-bit loader compare them: ASCII letters
// without regard to case.
#pragma once

#include <string_view>

namespace machine::kernel16 {

constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

// `name` without a trailing `suffix` (".dll", ".exe") compared without regard to case.
constexpr std::string_view WithoutSuffix(std::string_view name, std::string_view suffix) {
  if (name.size() > suffix.size() && NamesEqual(name.substr(name.size() - suffix.size()), suffix)) {
    return name.substr(0, name.size() - suffix.size());
  }
  return name;
}

}  // namespace machine::kernel16
