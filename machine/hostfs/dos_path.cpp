#include "machine/hostfs/dos_path.h"

#include "machine/hostfs/case_fold.h"

#include <algorithm>

namespace machine::hostfs {
namespace {

size_t Slot(char letter) {
  return static_cast<size_t>(AsciiUpper(letter) - 'A') % 26;
}

// The text up to the next separator, which is consumed too.
std::string_view TakePart(std::string_view& rest) {
  size_t end = 0;
  while (end < rest.size() && !IsPathSeparator(rest[end])) ++end;
  const std::string_view part = rest.substr(0, end);
  rest.remove_prefix(end < rest.size() ? end + 1 : end);
  return part;
}

constexpr std::string_view kDeviceNames[] = {"AUX", "CON", "NUL", "PRN"};

}  // namespace

// Adds the parts of `rest` to the path, resolving "." and ".." and trimming as Windows does:
// each part first, then the end of the whole path; `verbatim` parts are not trimmed.
void AppendPathParts(std::string_view rest, DosPath& path, bool verbatim) {
  bool trailing = !rest.empty() && IsPathSeparator(rest.back());
  while (!rest.empty()) {
    const std::string_view part = TakePart(rest);
    if (part.empty() || part == ".") continue;  // repeated separators collapse
    if (part == "..") {
      if (!path.parts.empty()) path.parts.pop_back();
      continue;
    }
    path.parts.push_back(verbatim ? std::string(part) : TrimPart(part, false));
  }
  if (!trailing && !verbatim && !path.parts.empty()) {
    path.parts.back() = TrimPart(path.parts.back(), true);
    if (path.parts.back().empty()) {  // nothing but periods and spaces: the folder before it
      path.parts.pop_back();
      trailing = true;
    }
  }
  path.trailingSeparator = trailing;
}

std::string TrimPart(std::string_view part, bool last) {
  if (part == "." || part == "..") return std::string(part);
  if (last) {
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.remove_suffix(1);
  } else if (part.size() >= 2 && part.back() == '.' && part[part.size() - 2] != '.') {
    part.remove_suffix(1);
  }
  return std::string(part);
}

void CurrentDirectories::SetCurrentDrive(char letter) {
  current_ = AsciiUpper(letter);
}

const std::vector<std::string>& CurrentDirectories::Of(char letter) const {
  return dirs_[Slot(letter)];
}

void CurrentDirectories::Set(char letter, std::vector<std::string> parts) {
  dirs_[Slot(letter)] = std::move(parts);
}

bool IsForbiddenNameChar(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return true;
  static constexpr std::string_view kForbidden = "\"*:<>?|";
  return kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

std::optional<std::string> DosDeviceName(std::string_view path) {
  if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) return std::nullopt;
  const size_t separator = path.find_last_of("\\/");
  const size_t start = separator != std::string_view::npos  ? separator + 1
                       : path.size() >= 2 && path[1] == ':' ? 2
                                                            : 0;
  std::string_view name = path.substr(start);
  name = name.substr(0, name.find_first_of(".:"));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  const bool numbered =
      name.size() == 4 && name[3] >= '1' && name[3] <= '9' &&
      (EqualsFolded(name.substr(0, 3), "com") || EqualsFolded(name.substr(0, 3), "lpt"));
  bool named = false;
  for (const std::string_view device : kDeviceNames) named |= EqualsFolded(name, device);
  if (!numbered && !named) return std::nullopt;
  return std::string(name);
}

std::string DosPath::Root() const {
  if (IsUnc()) return "\\\\" + server + "\\" + share;
  return std::string{drive, ':'};
}

std::string DosPath::Format() const {
  return FormatUnder(Root(), !IsUnc());
}

std::string DosPath::FormatUnder(std::string_view root, bool rootSeparator) const {
  std::string out(root);
  if (parts.empty()) {
    if (rootSeparator || trailingSeparator) out += '\\';
    return out;
  }
  for (const std::string& part : parts) out += '\\' + part;
  if (trailingSeparator) out += '\\';
  return out;
}

Result<DosPath> ParsePath(std::string_view text, const CurrentDirectories& cwd) {
  if (text.empty()) return ERROR_INVALID_NAME;
  DosPath path;
  std::string_view rest = text;
  if (IsNamespacePath(text)) {
    // "\\?\C:\x" and "\\?\UNC\srv\share\x" name the same as "C:\x" and "\\srv\share\x",
    // their parts taken as written; the machine has no other device to open that way.
    rest = text.substr(std::min<size_t>(4, text.size()));
    if (rest.size() >= 2 && rest[1] == ':' && (rest.size() == 2 || IsPathSeparator(rest[2]))) {
      const char letter = AsciiUpper(rest[0]);
      if (letter < 'A' || letter > 'Z') return ERROR_INVALID_NAME;
      path.drive = letter;
      AppendPathParts(rest.substr(2), path, true);
      return path;
    }
    if (rest.size() > 4 && EqualsFolded(rest.substr(0, 3), "unc") && IsPathSeparator(rest[3])) {
      rest.remove_prefix(4);
      path.server = TakePart(rest);
      path.share = TakePart(rest);
      if (path.server.empty() || path.share.empty()) return ERROR_BAD_PATHNAME;
      AppendPathParts(rest, path, true);
      return path;
    }
    return ERROR_PATH_NOT_FOUND;
  }
  if (text.size() >= 2 && IsPathSeparator(text[0]) && IsPathSeparator(text[1])) {
    rest.remove_prefix(2);
    path.server = TakePart(rest);
    path.share = TakePart(rest);
    if (path.server.empty() || path.share.empty()) return ERROR_BAD_PATHNAME;
  } else if (text.size() >= 2 && text[1] == ':') {
    const char letter = AsciiUpper(text[0]);
    if (letter < 'A' || letter > 'Z') return ERROR_INVALID_NAME;
    path.drive = letter;
    rest.remove_prefix(2);
    if (rest.empty() || !IsPathSeparator(rest[0])) path.parts = cwd.Of(letter);
  } else {
    path.drive = cwd.CurrentDrive();
    if (!IsPathSeparator(text[0])) path.parts = cwd.Of(path.drive);
  }
  AppendPathParts(rest, path, false);
  if (path.IsUnc() && path.parts.empty()) path.trailingSeparator = IsPathSeparator(text.back());
  return path;
}

}  // namespace machine::hostfs
