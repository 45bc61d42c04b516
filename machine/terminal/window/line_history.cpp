#include "machine/terminal/window/line_history.h"

namespace machine::terminal {

void LineHistory::Add(std::string line) {
  if (line.empty() || (!lines_.empty() && lines_.back() == line)) return;
  lines_.push_back(std::move(line));
  if (lines_.size() > kMaxLines) lines_.pop_front();
}

}  // namespace machine::terminal
