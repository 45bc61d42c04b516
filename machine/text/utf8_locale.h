// A UTF-8 locale for the host's character functions (case mapping, widths), whatever locale the
// process runs under: C.UTF-8, else the environment's own locale when it is a UTF-8 one.
#pragma once

#include <locale.h>

namespace machine::text {

// The locale, made once; (locale_t)0 when the host can make none (then callers fall back to
// rules that need no character data).
locale_t Utf8Locale();

}  // namespace machine::text
