#include "machine/terminal/desktop/cover_map.h"

#include <algorithm>

namespace machine::terminal {

void CoverMap::Reset(int columns, int rows) {
  columns_ = std::max(columns, 0);
  rows_ = std::max(rows, 0);
  owner_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), kDesktop);
}

void CoverMap::Cover(const Rect& rect, int layer) {
  const int x0 = std::max(rect.x, 0), x1 = std::min(rect.x + rect.width, columns_);
  const int y0 = std::max(rect.y, 0), y1 = std::min(rect.y + rect.height, rows_);
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y) {
    const auto row = owner_.begin() + static_cast<ptrdiff_t>(y) * columns_;
    std::fill(row + x0, row + x1, static_cast<int16_t>(layer));
  }
}

}  // namespace machine::terminal
