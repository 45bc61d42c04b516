#include "tests/e2e/fixture.h"

#include <cstdlib>

namespace e2e {

Launch PlainLaunch(const std::string& cwd, std::vector<std::string> args) {
  args.insert(args.begin(), {"--ui=plain", "--no-auto-drives"});
  const char* path = std::getenv("PATH");
  return Launch{std::move(args),
                cwd,
                {"PATH=" + std::string(path ? path : "/usr/bin:/bin"), "windir=C:\\WINDOWS",
                 "temp=C:\\TEMP", "TZ=UTC"}};
}

std::string MaskMemoryFigures(std::string text) {
  static constexpr std::string_view kLabels[] = {
      "System memory in use : ", "Total physical memory: ", "Free  physical memory: ",
      "Total page file      : ", "Free  page file      : ", "Total virtual memory : ",
      "Free  virtual memory : "};
  for (std::string_view label : kLabels) {
    const size_t at = text.find(label);
    if (at == std::string::npos) continue;
    const size_t start = at + label.size();
    size_t end = start;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end > start) text.replace(start, end - start, "#");
  }
  return text;
}

}  // namespace e2e
