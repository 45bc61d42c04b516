#include "machine/kernel16/relay_trace.h"

#include <string>

namespace machine::kernel16 {

std::string Hex32(uint32_t value) {
  char text[12];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

namespace {

// The string at a linear address, quoted, with bytes that could act on a terminal escaped.
void AppendString(std::string& line, const platform::Memory& memory, uint32_t address) {
  std::string text;
  const bool whole = memory.ReadLinearString(address, text, kRelayStringMax);
  if (!whole && text.size() <= kRelayStringMax) {
    line += " <unreadable>";
    return;
  }
  if (!whole) text.resize(kRelayStringMax);
  line += " \"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      line += '\\';
      line += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      line += escaped;
    } else {
      line += c;
    }
  }
  line += whole ? "\"" : "\"...";
}

}  // namespace

void WriteRelayLine(std::FILE* out, const platform::Memory& memory, const RelayCall& call) {
  std::string line = "relay: ";
  line += call.module;
  line += '!';
  line += call.function->name;
  line += '(';
  for (uint32_t i = 0; i < call.count; ++i) {
    if (i != 0) line += ", ";
    line += Hex32(call.pushed[i]);
    if ((call.convertMask >> (call.count - 1 - i) & 1) != 0) {
      line += " -> ";
      line += Hex32(call.translated[i]);
    }
    if (i < call.function->kinds.size() && call.function->kinds[i] == 's' &&
        call.translated[i] != 0) {
      AppendString(line, memory, call.translated[i]);
    }
  }
  line += ") = ";
  line += Hex32(call.result);
  line += '\n';
  std::fputs(line.c_str(), out);
  std::fflush(out);
}

}  // namespace machine::kernel16
