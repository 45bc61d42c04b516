// A GDI pen and the drawing of Bezier curves with it onto a surface.
#pragma once

#include <cstdint>
#include <span>

#include "machine/win32/gdi32/surface.h"

namespace machine::win32 {

inline constexpr uint32_t PS_SOLID = 0;
inline constexpr uint32_t PS_DASH = 1;
inline constexpr uint32_t PS_DOT = 2;
inline constexpr uint32_t PS_DASHDOT = 3;
inline constexpr uint32_t PS_DASHDOTDOT = 4;
inline constexpr uint32_t PS_NULL = 5;
inline constexpr uint32_t PS_INSIDEFRAME = 6;

struct Pen {
  uint32_t style = PS_SOLID;
  uint32_t width = 1;  // 0 draws one pixel wide, as 1 does
  uint32_t color = 0;  // COLORREF
};

#pragma pack(push, 1)
struct POINT {
  int32_t x, y;
};
#pragma pack(pop)
static_assert(sizeof(POINT) == 8);

// Draws the cubic Bezier curves through `points` (1 + 3n of them: a start, then two control
// points and an end for each curve) with `pen`.
void DrawBeziers(Surface& surface, const Pen& pen, std::span<const POINT> points);

}  // namespace machine::win32
