// The relay trace's stream for --trace=window: a stdio stream with no descriptor whose lines go
// to a function the front end gives once it is up (the desktop's trace window).
#pragma once

#include <cstdio>
#include <functional>
#include <string_view>

namespace launcher {

struct TraceView {
  // The stream, closed by the caller; null when none could be made.
  std::FILE* Open();

  std::function<void(std::string_view)> to;  // none yet: lines go nowhere
};

}  // namespace launcher
