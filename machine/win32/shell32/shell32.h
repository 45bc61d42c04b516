// shell32's functions, as its export table lists them.
#pragma once

#include <cstdint>

#include "machine/win32/env.h"

namespace machine::win32 {

uint32_t FindExecutableA(Env& env, Str file, Str directory, Ptr result);
uint32_t ShellExecuteA(Env& env, Hwnd window, Str operation, Str file, Str parameters,
                       Str directory, uint32_t show);

const ModuleDef& Shell32();

}  // namespace machine::win32
