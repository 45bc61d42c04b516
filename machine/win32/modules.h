// The machine's 32-bit modules, for its 32-bit module table.
#pragma once

#include <span>

#include "machine/win32/export_table.h"

namespace machine::win32 {

// kernel32, user32, gdi32 and shell32.
std::span<const ModuleDef> AllModules();

}  // namespace machine::win32
