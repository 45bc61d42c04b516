// The window's off-screen surface: what GDI draws into, one COLORREF (0x00BBGGRR) per pixel.
#pragma once

#include <cstdint>
#include <vector>

namespace machine::win32 {

inline constexpr uint32_t CLR_INVALID = 0xFFFFFFFF;

class Surface {
 public:
  static constexpr uint32_t kWhite = 0x00FFFFFF;

  // The terminal window's outer size in pixels.
  Surface(int width = 700, int height = 550)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, kWhite) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  // CLR_INVALID outside the surface.
  uint32_t Pixel(int x, int y) const { return Inside(x, y) ? pixels_[Index(x, y)] : CLR_INVALID; }
  // Clipped: a pixel outside the surface is not drawn.
  void SetPixel(int x, int y, uint32_t color) {
    if (Inside(x, y)) pixels_[Index(x, y)] = color & 0x00FFFFFF;
  }

 private:
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }

  int width_, height_;
  std::vector<uint32_t> pixels_;
};

}  // namespace machine::win32
