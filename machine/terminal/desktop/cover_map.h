// Which layer shows at each cell of the screen: the desktop, a window (by its place in the
// z-order) or something drawn over them all. A frame draws only the cells its layer owns, so a
// window behind others costs nothing where they cover it, and a row redrawn alone never draws
// over the windows above it.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/terminal/desktop/layout.h"

namespace machine::terminal {

class CoverMap {
 public:
  static constexpr int kDesktop = -1;

  // Every cell the desktop's.
  void Reset(int columns, int rows);
  // `layer` owns the rectangle's cells on the screen; the last one given over a cell owns it.
  void Cover(const Rect& rect, int layer);
  bool Owns(int layer, int x, int y) const {
    return x >= 0 && y >= 0 && x < columns_ && y < rows_ &&
           owner_[static_cast<size_t>(y) * static_cast<size_t>(columns_) +
                  static_cast<size_t>(x)] == layer;
  }

 private:
  int columns_ = 0, rows_ = 0;
  std::vector<int16_t> owner_;
};

}  // namespace machine::terminal
