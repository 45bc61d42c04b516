#include "tests/e2e/fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace e2e {

namespace fs = std::filesystem;

FixtureFolder::FixtureFolder(std::string_view tag) {
  std::string pattern = (fs::temp_directory_path() / ("reda-e2e-" + std::string(tag) + "-XXXXXX"));
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
  root_ = fs::canonical(pattern);
}

FixtureFolder::~FixtureFolder() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void FixtureFolder::File(std::string_view name, size_t size) const {
  std::ofstream(root_ / name, std::ios::binary) << std::string(size, 'x');
}

void FixtureFolder::Folder(std::string_view name) const {
  fs::create_directories(root_ / name);
}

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
