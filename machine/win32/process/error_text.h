// The system's text for an error a start can meet, as Windows words it.
#pragma once

#include <string_view>

#include "machine/win32/errors.h"

namespace machine::win32 {

std::string_view ErrorText(WinError error);

}  // namespace machine::win32
