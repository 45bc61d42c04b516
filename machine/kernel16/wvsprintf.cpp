/*
 * Expands the format in one pass into a host string, moving the argument pointer on by the size of
 * each value taken. The task's memory is written only at the end, after the format and arguments
 * have been read.
 */
#include "machine/kernel16/wvsprintf.h"

#include <cstdio>
#include <string>

namespace machine::kernel16 {

int16_t Wvsprintf(platform::Memory& memory, platform::FarPtr dest, platform::FarPtr format,
                  platform::FarPtr args) {
  const std::string pattern = memory.ReadString(format);
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A lone % at the very end has no kind after it and is copied as it is.
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    const char kind = pattern[++i];
    // The longest number is "-32768", six characters and the terminating zero.
    char number[8];
    switch (kind) {
      case 's': {
        const auto text = memory.Load<platform::FarPtr>(args);
        // Arguments are packed: after a %d at offset 0, a %s pointer is read at offset 2.
        args = args + 4;
        out += text.IsNil() ? std::string("(null)") : memory.ReadString(text);
        break;
      }
      case 'd':
      case 'u':
      case 'x':
      case 'X': {
        const auto word = memory.Load<uint16_t>(args);
        args = args + 2;
        if (kind == 'd') {
          // The word 0xFFFF prints as -1 here, but as 65535 with %u.
          std::snprintf(number, sizeof number, "%d", static_cast<int16_t>(word));
        } else {
          std::snprintf(number, sizeof number,
                        kind == 'u'   ? "%u"
                        : kind == 'x' ? "%x"
                                      : "%X",
                        static_cast<unsigned>(word));
        }
        out += number;
        break;
      }
      default:
        out += kind;  // "%%" among them
    }
  }
  if (out.size() > kWvsprintfCapacity - 1) out.resize(kWvsprintfCapacity - 1);
  memory.WriteString(dest, out);
  return static_cast<int16_t>(out.size());
}

}  // namespace machine::kernel16
