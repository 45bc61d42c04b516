// One line of the file listing: short name, long name, attributes and size in fixed columns.
#pragma once

#include <cstdint>

#include "paths/find_rec.h"
#include "platform/short_string.h"
#include "platform/terminal.h"

namespace demo {

// `s` with blanks added on the right up to `width` characters; never cut.
platform::ShortString PadRight(const platform::ShortString& s, uint8_t width);

// Writes the listing line of `entry`, ended by a line end.
void WriteListingLine(platform::Terminal& terminal, const paths::FindRec& entry);

}  // namespace demo
