// Case folding for name comparison without regard to case. ASCII letters fold always; other
// valid UTF-8 characters fold through towupper in the machine's UTF-8 locale (left unchanged
// when the host has none), never into ASCII. A byte that is not valid UTF-8 folds as the
// character the code page's ANSI form shows it as, so the name the program got back finds it;
// where it shows as no character (under utf-8, or undefined in the page) it stays as it is.
#pragma once

#include <string>
#include <string_view>

#include "machine/ascii_names.h"  // AsciiUpper, AsciiUpperText
#include "machine/text/code_page.h"

namespace machine::hostfs {

std::string FoldCase(std::string_view name,
                     const text::CodePage& codePage = text::CodePage::Utf8());
// FoldCase(name) appended to `out`.
void AppendFolded(std::string_view name, std::string& out,
                  const text::CodePage& codePage = text::CodePage::Utf8());
bool EqualsFolded(std::string_view a, std::string_view b);

}  // namespace machine::hostfs
