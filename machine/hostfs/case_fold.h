// Case folding for name comparison without regard to case. ASCII letters fold always; other
// valid UTF-8 characters fold through towupper in the machine's UTF-8 locale (left unchanged
// when the host has none), never into ASCII; bytes that are not valid UTF-8 stay as they are.
#pragma once

#include <string>
#include <string_view>

#include "machine/ascii_names.h"  // AsciiUpper, AsciiUpperText

namespace machine::hostfs {

std::string FoldCase(std::string_view name);
// FoldCase(name) appended to `out`.
void AppendFolded(std::string_view name, std::string& out);
bool EqualsFolded(std::string_view a, std::string_view b);

}  // namespace machine::hostfs
