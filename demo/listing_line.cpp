#include "demo/listing_line.h"

#include <cstring>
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
  terminal.Write(PadRight(NameOf(entry.ShortName), 12).View());
  terminal.Write(" = ");
  terminal.Write(PadRight(NameOf(entry.LongName), 20).View());
  if (entry.Attr & platform::faDirectory) {
    terminal.Write(" [DIR]");
  } else {
    terminal.Write(" [");
    terminal.WriteInt(static_cast<int32_t>(entry.Attr));
    terminal.Write("] ");
  }
  terminal.Write("  ");
  terminal.WriteInt(entry.Size, 8);
  terminal.Write(" bytes");
  terminal.WriteLn();
}

}  // namespace demo
