#include "machine/terminal/window/cell_width.h"

#include <wchar.h>

#include <algorithm>

#include "machine/text/utf8_locale.h"

namespace machine::terminal {

int CellWidth(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return 1;
  const locale_t utf8 = text::Utf8Locale();
  if (utf8 == locale_t{}) return 1;
  const locale_t previous = uselocale(utf8);
  const int width = wcwidth(static_cast<wchar_t>(ch));
  uselocale(previous);
  return width < 0 ? 1 : std::min(width, 2);
}

}  // namespace machine::terminal
