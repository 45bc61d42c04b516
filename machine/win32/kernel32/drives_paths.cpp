#include <optional>
#include <string>
#include <vector>

#include "machine/hostfs/dos_path.h"
#include "machine/win32/kernel32/kernel32.h"

namespace machine::win32 {
namespace {

// The buffer offset of the file part, stored where `filePart` points (0 when the path names a
// folder); only after the path itself was copied out, in the ANSI page, as `copied` bytes.
uint32_t StoreFilePart(Env& env, Ptr buffer, Ptr filePart, uint32_t copied,
                       const hostfs::FullPathName& full) {
  if (copied == 0 || filePart.IsNull()) return copied;
  if (copied > env.codePage.ToAnsi(full.path).size()) return copied;  // the size it needs
  const std::string_view folder = std::string_view(full.path).substr(0, full.filePart.value_or(0));
  const uint32_t part =
      full.filePart ? buffer.addr + static_cast<uint32_t>(env.codePage.ToAnsi(folder).size()) : 0;
  return env.Store(filePart, part) ? copied : 0;
}

bool HasExtension(std::string_view name) {
  const size_t sep = name.find_last_of("\\/:");
  const size_t dot = name.rfind('.');
  return dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep);
}

}  // namespace

// GetDriveTypeA (kernel32)
uint32_t GetDriveTypeA(Env& env, Str rootPath) {
  if (rootPath.IsNull()) return env.files.GetDriveType(std::nullopt);
  const std::optional<std::string> root = env.ReadString(rootPath);
  if (!root) return platform::DRIVE_UNKNOWN;
  return env.files.GetDriveType(*root);
}

// GetLogicalDriveStringsA (kernel32)
uint32_t GetLogicalDriveStringsA(Env& env, uint32_t length, Ptr buffer) {
  return env.CopyOut(buffer, length, env.files.GetLogicalDriveStrings());
}

// GetCurrentDirectoryA (kernel32)
uint32_t GetCurrentDirectoryA(Env& env, uint32_t length, Ptr buffer) {
  return env.CopyOut(buffer, length, env.files.GetCurrentDirectory());
}

// SetCurrentDirectoryA (kernel32)
uint32_t SetCurrentDirectoryA(Env& env, Str path) {
  const std::optional<std::string> text = env.ReadString(path);
  if (!text) return 0;
  const hostfs::Status status = env.files.SetCurrentDirectory(*text);
  return status ? 1 : env.Fail(status.error);
}

// GetFullPathNameA (kernel32)
// A null or empty name gives 0 and leaves the last error as it was, as NT 4 and XP do.
uint32_t GetFullPathNameA(Env& env, Str fileName, uint32_t length, Ptr buffer, Ptr filePart) {
  if (fileName.IsNull()) return 0;
  const std::optional<std::string> name = env.ReadString(fileName);
  if (!name || name->empty()) return 0;
  const hostfs::Result<hostfs::FullPathName> full = env.files.GetFullPathName(*name);
  if (!full) return env.Fail(full.error());
  return StoreFilePart(env, buffer, filePart, env.CopyOut(buffer, length, full->path), *full);
}

// GetShortPathNameA (kernel32)
uint32_t GetShortPathNameA(Env& env, Str longPath, Ptr buffer, uint32_t length) {
  const std::optional<std::string> path = env.ReadString(longPath);
  if (!path) return 0;
  const hostfs::Result<std::string> shortPath = env.files.GetShortPathName(*path);
  if (!shortPath) return env.Fail(shortPath.error());
  return env.CopyOut(buffer, length, *shortPath);
}

// GetTempPathA (kernel32)
// TMP, else TEMP, else the current directory, as NT 4 and 9x look (USERPROFILE came later);
// always ending in a backslash.
uint32_t GetTempPathA(Env& env, uint32_t length, Ptr buffer) {
  std::string folder = env.files.GetCurrentDirectory();
  for (const char* name : {"TMP", "TEMP"}) {
    const std::optional<std::string> value = env.environment.Get(name);
    if (!value || value->empty()) continue;
    const hostfs::Result<hostfs::FullPathName> full = env.files.GetFullPathName(*value);
    if (!full) continue;
    folder = full->path;
    break;
  }
  if (folder.empty() || folder.back() != '\\') folder.push_back('\\');
  return env.CopyOut(buffer, length, folder);
}

// SearchPathA (kernel32)
// Without a path: the current directory, then the folders of the environment's PATH. A name
// with a drive or a leading backslash is looked for only where it says.
uint32_t SearchPathA(Env& env, Str path, Str fileName, Str extension, uint32_t length, Ptr buffer,
                     Ptr filePart) {
  if (fileName.IsNull()) return env.Fail(ERROR_INVALID_PARAMETER);
  std::optional<std::string> name = env.ReadString(fileName);
  if (!name) return 0;
  if (name->empty()) return env.Fail(ERROR_INVALID_PARAMETER);  // not the folder itself
  if (!extension.IsNull()) {
    const std::optional<std::string> ext = env.ReadString(extension);
    if (!ext) return 0;
    if (!HasExtension(*name)) *name += *ext;
  }
  std::vector<std::string> candidates;
  if (hostfs::IsRootedPath(*name)) {
    candidates.push_back(*name);
  } else if (!path.IsNull()) {
    const std::optional<std::string> folders = env.ReadString(path);
    if (!folders) return 0;
    for (size_t start = 0; start <= folders->size();) {
      size_t end = folders->find(';', start);
      if (end == std::string::npos) end = folders->size();
      if (end > start) candidates.push_back(folders->substr(start, end - start) + "\\" + *name);
      start = end + 1;
    }
  } else {
    candidates.push_back(env.files.GetCurrentDirectory() + "\\" + *name);
    for (const std::string& folder : env.launcher.DosPathFolders()) {
      candidates.push_back(folder + "\\" + *name);
    }
  }
  for (const std::string& candidate : candidates) {
    if (!env.files.Resolve(candidate)) continue;
    const hostfs::Result<hostfs::FullPathName> full = env.files.GetFullPathName(candidate);
    if (!full) continue;
    return StoreFilePart(env, buffer, filePart, env.CopyOut(buffer, length, full->path), *full);
  }
  return env.Fail(ERROR_FILE_NOT_FOUND);
}

}  // namespace machine::win32
