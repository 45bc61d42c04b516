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

FullPathName WithFilePart(std::string path, const DosPath& parsed) {
  FullPathName full{std::move(path), std::nullopt};
  if (!parsed.parts.empty() && !parsed.trailingSeparator) {
    full.filePart = full.path.size() - parsed.parts.back().size();
  }
  return full;
}

}  // namespace

Result<FullPathName> GetFullPathName(std::string_view name, const CurrentDirectories& cwd) {
  if (name.empty()) return ERROR_INVALID_NAME;
  if (std::optional<std::string> device = DosDeviceName(name)) {
    return FullPathName{"\\\\.\\" + *device, std::nullopt};
  }
  if (IsNamespacePath(name)) {  // "\\.\" or "\\?\" is the root; ".." climbs to it
    DosPath below;
    AppendPathParts(name.substr(std::min<size_t>(4, name.size())), below, false);
    return WithFilePart(below.FormatUnder(std::string{'\\', '\\', name[2]}, true), below);
  }
  const bool unc = name.size() >= 2 && IsPathSeparator(name[0]) && IsPathSeparator(name[1]);
  if (unc) {
    std::string_view rest = name.substr(2);
    const size_t server = std::min(rest.find_first_of("\\/"), rest.size());
    const std::string_view after = rest.substr(server);
    if (after.size() <= 1) {  // a server without a share: "\\foo", "//foo/", "\\"
      return FullPathName{
          "\\\\" + std::string(rest.substr(0, server)) + (after.empty() ? "" : "\\"), std::nullopt};
    }
  }
  Result<DosPath> path = ParsePath(name, cwd);
  if (!path) return path.error();
  std::string text = path->Format();
  // A drive written before a root keeps its letter as written ("c:/x" is "c:\x"); a drive-relative
  // path takes its drive's current directory as the machine holds it.
  if (!unc && name.size() >= 3 && name[1] == ':' && IsPathSeparator(name[2])) text[0] = name[0];
  return WithFilePart(std::move(text), *path);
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
