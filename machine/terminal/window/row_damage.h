// The lines of a window's buffer that changed since its last frame, so that a frame redraws
// those rows only. Everything counts as changed when the lines themselves moved (a scroll).
#pragma once

#include <cstddef>
#include <vector>

namespace machine::terminal {

class RowDamage {
 public:
  void Mark(int line) {
    if (all_ || line < 0) return;
    if (static_cast<size_t>(line) >= lines_.size()) lines_.resize(static_cast<size_t>(line) + 1);
    lines_[static_cast<size_t>(line)] = true;
    any_ = true;
  }
  void MarkRange(int first, int end) {
    for (int line = first; line < end && !all_; ++line) Mark(line);
  }
  void MarkAll() { all_ = any_ = true; }
  bool Any() const { return any_; }
  bool Changed(int line) const {
    return all_ || (line >= 0 && static_cast<size_t>(line) < lines_.size() &&
                    lines_[static_cast<size_t>(line)]);
  }
  void Clear() {
    lines_.assign(lines_.size(), false);
    all_ = any_ = false;
  }

 private:
  std::vector<bool> lines_;
  bool all_ = true;  // nothing drawn yet
  bool any_ = true;
};

}  // namespace machine::terminal
