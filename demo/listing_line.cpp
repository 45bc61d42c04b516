#include "demo/listing_line.h"

#include <string>

#include "paths/char_field.h"
#include "platform/dos_records.h"

namespace demo {

platform::ShortString PadRight(const platform::ShortString& s, uint8_t width) {
  platform::ShortString result = s;
  while (result.Length() < width) result += " ";
  return result;
}

void WriteListingLine(platform::Terminal& terminal, const paths::FindRec& entry) {
  // One write for the whole line: a long listing costs one pass through the window per entry.
  std::string line;
  line.reserve(96);
  line += PadRight(platform::ShortString(paths::FieldText(entry.ShortName)), 12).View();
  line += " = ";
  line += PadRight(platform::ShortString(paths::FieldText(entry.LongName)), 20).View();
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
