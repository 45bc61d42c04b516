#include "machine/hostfs/full_path.h"
#include "machine/hostfs/case_fold.h"

#include <algorithm>

namespace machine::hostfs {
namespace {

// The part cut to 8 name and 3 extension characters, upper case; the first period divides.
std::string Cut83(std::string_view part) {
  const size_t dot = part.find('.');
  std::string out(part.substr(0, std::min<size_t>(dot, 8)));
  if (dot != std::string_view::npos) {
    std::string_view ext = part.substr(dot + 1);
    ext = ext.substr(0, std::min(ext.find('.'), ext.size()));
    if (!ext.empty()) out += '.' + std::string(ext.substr(0, 3));
  }
  return AsciiUpperText(out);
}

}  // namespace

Result<FullPathName> GetFullPathName(std::string_view name, const CurrentDirectories& cwd) {
  Result<DosPath> path = ParsePath(name, cwd);
  if (!path) return path.error();
  FullPathName full{path->Format(), std::nullopt};
  if (!path->parts.empty() && !path->trailingSeparator) {
    full.filePart = full.path.size() - path->parts.back().size();
  }
  return full;
}

uint32_t Win32StringResult(size_t length, uint32_t bufferLength) {
  return static_cast<uint32_t>(length < bufferLength ? length : length + 1);
}

std::string ExpandDosPath(std::string_view name, const CurrentDirectories& cwd) {
  std::string out;
  if (Result<DosPath> path = ParsePath(name.empty() ? "." : name, cwd)) {
    for (std::string& part : path->parts) part = Cut83(part);
    out = AsciiUpperText(path->Format());
  } else {
    out = AsciiUpperText(name);
  }
  if (out.size() > kDosPathMax) out.resize(kDosPathMax);
  return out;
}

}  // namespace machine::hostfs
