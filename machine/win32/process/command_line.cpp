#include "machine/win32/process/command_line.h"

namespace machine::win32 {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

size_t SkipBlanks(std::string_view text, size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

}  // namespace

std::vector<ProgramToken> ProgramReadings(std::string_view line) {
  const size_t start = SkipBlanks(line, 0);
  if (start == line.size()) return {};
  if (line[start] == '"') {
    const size_t close = line.find('"', start + 1);
    if (close == std::string_view::npos) {
      return {{std::string(line.substr(start + 1)), std::string_view{}}};
    }
    return {{std::string(line.substr(start + 1, close - start - 1)), line.substr(close + 1)}};
  }
  std::vector<ProgramToken> readings;
  size_t end = start;
  while (end < line.size()) {
    while (end < line.size() && !IsBlank(line[end])) ++end;
    readings.push_back({std::string(line.substr(start, end - start)), line.substr(end)});
    end = SkipBlanks(line, end);
  }
  return readings;
}

std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> args;
  size_t i = SkipBlanks(text, 0);
  while (i < text.size()) {
    std::string arg;
    bool quoted = false;
    while (i < text.size() && (quoted || !IsBlank(text[i]))) {
      if (text[i] == '\\') {
        size_t n = 0;
        while (i < text.size() && text[i] == '\\') ++n, ++i;
        if (i < text.size() && text[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2 == 1) arg.push_back('"'), ++i;
        } else {
          arg.append(n, '\\');
        }
      } else if (text[i] == '"') {
        if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
          arg.push_back('"');
          quoted = false;
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg.push_back(text[i++]);
      }
    }
    args.push_back(std::move(arg));
    i = SkipBlanks(text, i);
  }
  return args;
}

}  // namespace machine::win32
