#include "machine/terminal/console/trace_window.h"

namespace machine::terminal {

TraceWindow::TraceWindow() : screen_(kRows, kColumns, nullptr) {}

void TraceWindow::Feed(std::string_view lines) {
  std::string shown;
  shown.reserve(lines.size() + lines.size() / 32);
  for (const char c : lines) {
    if (c == '\n') {
      shown += "\r\n";
    } else {
      shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    }
  }
  screen_.Feed(shown);
  news_ = true;
}

Extent TraceWindow::BufferExtent() const {
  return Extent{screen_.Lines(), screen_.Columns(), screen_.CursorLine(), screen_.CursorColumn(),
                false};
}

}  // namespace machine::terminal
