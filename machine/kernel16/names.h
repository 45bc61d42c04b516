// Module and export names as the 16-bit KERNEL and the 32-bit loader compare them: ASCII letters
// without regard to case (machine/ascii_names.h).
#pragma once

#include <string_view>

#include "machine/ascii_names.h"

namespace machine::kernel16 {

// `name` without a trailing `suffix` (".dll", ".exe") compared without regard to case.
constexpr std::string_view WithoutSuffix(std::string_view name, std::string_view suffix) {
  if (name.size() > suffix.size() && NamesEqual(name.substr(name.size() - suffix.size()), suffix)) {
    return name.substr(0, name.size() - suffix.size());
  }
  return name;
}

}  // namespace machine::kernel16
