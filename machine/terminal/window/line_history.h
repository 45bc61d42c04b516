// The lines typed at the window's prompts in this run, oldest first, for recall with Up and Down
// as DOSKEY keeps them: an empty line and a repeat of the newest are not kept again.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace machine::terminal {

class LineHistory {
 public:
  // Bounds what a long scripted run keeps; the oldest lines go first.
  static constexpr size_t kMaxLines = 500;

  void Add(std::string line);
  size_t Size() const { return lines_.size(); }
  const std::string& At(size_t index) const { return lines_[index]; }

 private:
  std::deque<std::string> lines_;
};

}  // namespace machine::terminal
