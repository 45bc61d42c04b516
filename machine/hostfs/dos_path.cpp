#include "machine/hostfs/dos_path.h"

#include "machine/hostfs/case_fold.h"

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

// Adds the parts of `rest` to the path, resolving "." and ".." and trimming as Windows does:
// each part first, then the end of the whole path.
void AppendParts(std::string_view rest, DosPath& path) {
  bool trailing = !rest.empty() && IsPathSeparator(rest.back());
  while (!rest.empty()) {
    const std::string_view part = TakePart(rest);
    if (part.empty() || part == ".") continue;  // repeated separators collapse
    if (part == "..") {
      if (!path.parts.empty()) path.parts.pop_back();
      continue;
    }
    std::string trimmed = TrimPart(part, false);
    path.parts.push_back(std::move(trimmed));
  }
  if (!trailing && !path.parts.empty()) {
    path.parts.back() = TrimPart(path.parts.back(), true);
    if (path.parts.back().empty()) {  // nothing but periods and spaces: the folder before it
      path.parts.pop_back();
      trailing = true;
    }
  }
  path.trailingSeparator = trailing;
}

}  // namespace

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

std::string DosPath::Root() const {
  if (IsUnc()) return "\\\\" + server + "\\" + share;
  return std::string{drive, ':'};
}

std::string DosPath::Format() const {
  std::string out = Root();
  if (parts.empty()) {
    if (!IsUnc() || trailingSeparator) out += '\\';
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
  AppendParts(rest, path);
  if (path.IsUnc() && path.parts.empty()) path.trailingSeparator = IsPathSeparator(text.back());
  return path;
}

}  // namespace machine::hostfs
