// user32's functions, as its export table lists them.
#pragma once

#include <cstdint>

#include "machine/win32/env.h"

namespace machine::win32 {

uint32_t GetDC(Env& env, Hwnd window);
uint32_t ReleaseDC(Env& env, Hwnd window, uint32_t dc);
uint32_t GetCapture(Env& env);

const ModuleDef& User32();

}  // namespace machine::win32
