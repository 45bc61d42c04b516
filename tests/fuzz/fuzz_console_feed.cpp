// What a started program writes, on its way to the console window: any bytes through the VT guard
// into libvterm, in chunks, at any screen size with resizes between the chunks. The library must
// neither crash nor hang (libFuzzer's timeout), and the screen it leaves must read back whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "machine/terminal/console/console_screen.h"

using machine::terminal::ConsoleScreen;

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
  for (int line = 0; line < screen.Lines(); ++line) {
    for (int column = 0; column < screen.Columns(); ++column) {
      if (screen.At(line, column).width > 2) std::abort();
    }
  }
  return 0;
}
