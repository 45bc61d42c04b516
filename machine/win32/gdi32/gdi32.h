// gdi32's functions, as its export table lists them.
#pragma once

#include <cstdint>

#include "machine/win32/env.h"

namespace machine::win32 {

uint32_t PolyBezier(Env& env, uint32_t dc, Ptr points, uint32_t count);
uint32_t CreatePen(Env& env, uint32_t style, uint32_t width, uint32_t color);
uint32_t SelectObject(Env& env, uint32_t dc, uint32_t object);
uint32_t DeleteObject(Env& env, uint32_t object);

const ModuleDef& Gdi32();

}  // namespace machine::win32
