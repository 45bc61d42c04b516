// What a started program writes, on its way to the console window: any bytes through the VT guard
// into libvterm, in chunks, at any screen size with resizes between the chunks. The library must
// neither crash nor hang (libFuzzer's timeout), and the screen it leaves must read back whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/terminal/console/console_screen.h"

using machine::terminal::Cell;
using machine::terminal::ConsoleScreen;
using machine::terminal::kWideTail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Sizes and chunk lengths come from the input's end, the bytes written from its start.
  FuzzedDataProvider in(data, size);
  const auto rows = [&] { return in.ConsumeIntegralInRange(1, 60); };
  const auto columns = [&] { return in.ConsumeIntegralInRange(1, 200); };
  size_t answered = 0;
  ConsoleScreen screen(rows(), columns(),
                       [&](std::string_view bytes) { answered += bytes.size(); });
  while (in.remaining_bytes() > 0) {
    const std::string chunk = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(1, 512));
    screen.Feed(chunk);
    if (in.ConsumeIntegralInRange(0, 7) == 0) screen.Resize(rows(), columns());
  }
  if (screen.Columns() < ConsoleScreen::kMinColumns || screen.Rows() < 1) std::abort();
  if (screen.CursorLine() < 0 || screen.CursorLine() >= screen.Lines()) std::abort();
  // Every line is as wide as the screen, and a right half follows a character's left half.
  std::vector<Cell> scratch;
  for (int line = 0; line < screen.Lines(); ++line) {
    const std::span<const Cell> cells = screen.Row(line, scratch);
    if (cells.size() != static_cast<size_t>(screen.Columns())) std::abort();
    for (size_t column = 0; column < cells.size(); ++column) {
      if (cells[column].ch == kWideTail && (column == 0 || cells[column - 1].ch == kWideTail)) {
        std::abort();
      }
    }
  }
  return 0;
}
