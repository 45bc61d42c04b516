// The code pages tests run under, each opened once for the whole test program.
#pragma once

#include <string_view>

#include "machine/text/code_page.h"

namespace test_support {

// The page of that name ("1252", "932", "utf-8"); a failed test where the host's iconv cannot
// open it (then the pass-through page).
const machine::text::CodePage& CodePageNamed(std::string_view name);

}  // namespace test_support
