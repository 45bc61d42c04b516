#include "demo/listing_line.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/dos_records.h"

namespace demo {
namespace {

// A zero-terminated name field as a short string; a field without its zero is taken whole.
template <size_t N>
platform::ShortString NameOf(const char (&field)[N]) {
  return platform::ShortString(std::string_view(field, strnlen(field, N)));
}

}  // namespace

platform::ShortString PadRight(const platform::ShortString& s, uint8_t width) {
  platform::ShortString result = s;
  while (result.Length() < width) result += " ";
  return result;
}

void WriteListingLine(platform::Terminal& terminal, const paths::FindRec& entry) {
  // One write for the whole line: a long listing costs one pass through the window per entry.
  std::string line;
  line.reserve(96);
  line += PadRight(NameOf(entry.ShortName), 12).View();
  line += " = ";
  line += PadRight(NameOf(entry.LongName), 20).View();
  if (entry.Attr & platform::faDirectory) {
    line += " [DIR]";
  } else {
    line += " [";
    line += platform::Terminal::FormatInt(static_cast<int32_t>(entry.Attr));
    line += "] ";
  }
  line += "  ";
  line += platform::Terminal::FormatInt(entry.Size, 8);
  line += " bytes\r\n";
  terminal.Write(line);
}

}  // namespace demo
