#include "machine/win32/gdi32/pen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace machine::win32 {
namespace {

// On and off runs of the styled pens, in pixels; a styled pen wider than one pixel draws solid,
// as GDI's cosmetic styles do.
std::span<const int> DashPattern(uint32_t style) {
  static constexpr std::array<int, 2> kDash{18, 6}, kDot{3, 3};
  static constexpr std::array<int, 4> kDashDot{9, 6, 3, 6};
  static constexpr std::array<int, 6> kDashDotDot{9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH:
      return kDash;
    case PS_DOT:
      return kDot;
    case PS_DASHDOT:
      return kDashDot;
    case PS_DASHDOTDOT:
      return kDashDotDot;
    default:
      return {};
  }
}

// Cuts the line (x0, y0)-(x1, y1) to the box [lo, hi] on both axes (Liang-Barsky); false when
// nothing of it is inside.
bool ClipToBox(double& x0, double& y0, double& x1, double& y1, double lo, double hiX, double hiY) {
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const std::array<double, 4> p{-dx, dx, -dy, dy};
  const std::array<double, 4> q{x0 - lo, hiX - x0, y0 - lo, hiY - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const double sx = x0, sy = y0;
  x0 = sx + t0 * dx, y0 = sy + t0 * dy;
  x1 = sx + t1 * dx, y1 = sy + t1 * dy;
  return true;
}

class Stroke {
 public:
  Stroke(Surface& surface, const Pen& pen)
      : surface_(surface),
        color_(pen.color),
        width_(static_cast<int>(std::min<uint32_t>(std::max<uint32_t>(pen.width, 1), 256))),
        pattern_(width_ == 1 ? DashPattern(pen.style) : std::span<const int>{}) {}

  // Starts at (x, y), drawing that pixel.
  void MoveTo(int64_t x, int64_t y) {
    x_ = x, y_ = y;
    if (InBox(x, y)) Plot(static_cast<int>(x), static_cast<int>(y));
  }

  // Draws on from the current point to (x, y), which becomes the current point; the start pixel,
  // drawn already, is not drawn again. The part outside the surface (widened by the pen) is cut
  // off first, so far-off coordinates cost nothing.
  void LineTo(int64_t x, int64_t y) {
    double x0 = static_cast<double>(x_), y0 = static_cast<double>(y_);
    double x1 = static_cast<double>(x), y1 = static_cast<double>(y);
    const bool startInside = InBox(x_, y_);
    x_ = x, y_ = y;
    const double lo = -width_, hiX = surface_.Width() + width_, hiY = surface_.Height() + width_;
    if (!ClipToBox(x0, y0, x1, y1, lo, hiX, hiY)) return;
    Raster(static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
           static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)), startInside);
  }

 private:
  bool InBox(int64_t x, int64_t y) const {
    return x >= -width_ && y >= -width_ && x <= surface_.Width() + width_ &&
           y <= surface_.Height() + width_;
  }

  void Raster(int x0, int y0, int x1, int y1, bool skipStart) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (bool first = true;; first = false) {
      if (!(first && skipStart)) Plot(x0, y0);
      if (x0 == x1 && y0 == y1) return;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }

  void Plot(int x, int y) {
    if (!pattern_.empty()) {
      const bool on = run_ % 2 == 0;
      if (++step_ >= pattern_[run_]) step_ = 0, run_ = (run_ + 1) % pattern_.size();
      if (!on) return;
    }
    const int from = -(width_ - 1) / 2;
    for (int oy = from; oy < from + width_; ++oy)
      for (int ox = from; ox < from + width_; ++ox) surface_.SetPixel(x + ox, y + oy, color_);
  }

  Surface& surface_;
  uint32_t color_;
  int width_;
  std::span<const int> pattern_;
  size_t run_ = 0;
  int step_ = 0;
  int64_t x_ = 0, y_ = 0;
};

// The point at t of the cubic through p[0..3], rounded to whole pixels.
std::array<int64_t, 2> OnCurve(const POINT* p, double t) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {std::llround(a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x),
          std::llround(a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y)};
}

// Enough straight pieces that none is much longer than two pixels (for curves of sensible size).
int PiecesFor(const POINT* p) {
  double length = 0;
  for (int i = 0; i < 3; ++i) {
    length += std::hypot(static_cast<double>(p[i + 1].x) - p[i].x,
                         static_cast<double>(p[i + 1].y) - p[i].y);
  }
  return static_cast<int>(std::clamp(length / 2, 1.0, 4096.0));
}

}  // namespace

void DrawBeziers(Surface& surface, const Pen& pen, std::span<const POINT> points) {
  if (pen.style == PS_NULL || points.size() < 4) return;
  Stroke stroke(surface, pen);
  stroke.MoveTo(points[0].x, points[0].y);
  for (size_t start = 0; start + 3 < points.size(); start += 3) {
    const POINT* curve = &points[start];
    const int pieces = PiecesFor(curve);
    for (int i = 1; i < pieces; ++i) {
      const auto [x, y] = OnCurve(curve, static_cast<double>(i) / pieces);
      stroke.LineTo(x, y);
    }
    stroke.LineTo(curve[3].x, curve[3].y);
  }
}

}  // namespace machine::win32
