#include <algorithm>
#include <optional>
#include <string>

#include "machine/hostfs/case_fold.h"
#include "machine/hostfs/dos_path.h"
#include "machine/win32/shell32/shell32.h"

namespace machine::win32 {
namespace {

// What the two functions give: above 32 on success, else one of these.
constexpr uint32_t kSucceeded = 42;
constexpr uint32_t SE_ERR_OOM = 8;
constexpr uint32_t SE_ERR_NOASSOC = 31;

// The result code of a failure, the last error set to match.
uint32_t Failed(Env& env, WinError error) {
  env.lastError = error;
  switch (static_cast<uint32_t>(error)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
      return error;
    case ERROR_BAD_EXE_FORMAT:
      return ERROR_BAD_FORMAT;
    case ERROR_NO_ASSOCIATION:
      return SE_ERR_NOASSOC;
    case ERROR_NOT_ENOUGH_MEMORY:
      return SE_ERR_OOM;
    case ERROR_NOACCESS:
      return 0;
    default:
      return ERROR_FILE_NOT_FOUND;
  }
}

// A relative name is taken in `directory` when one is given.
std::string InDirectory(const std::optional<std::string>& directory, const std::string& name) {
  return directory && !hostfs::IsRootedPath(name) ? *directory + "\\" + name : name;
}

// Whether the last part of `name` has an extension: what Windows finds an association by.
bool HasExtension(std::string_view name) {
  const size_t sep = name.find_last_of("\\/:");
  const std::string_view last = sep == std::string_view::npos ? name : name.substr(sep + 1);
  const size_t dot = last.rfind('.');
  return dot != std::string_view::npos && dot + 1 < last.size();
}

}  // namespace

// FindExecutableA (shell32)
// A program is its own executable; any other file or folder has the host's opener.
uint32_t FindExecutableA(Env& env, Str file, Str directory, Ptr result) {
  std::optional<std::string> name, folder;
  if (!env.ReadOptionalString(directory, folder) || !(name = env.ReadString(file))) return 0;
  if (!env.Fits(result, platform::MAX_PATH)) return Failed(env, ERROR_NOACCESS);
  hostfs::Result<hostfs::ResolvedPath> target = env.files.Resolve(InDirectory(folder, *name));
  // A bare name not found there is looked for along PATH, as SearchPath looks.
  if (!target && !IsPathName(*name)) {
    for (const std::string& pathFolder : env.launcher.DosPathFolders()) {
      hostfs::Result<hostfs::ResolvedPath> found = env.files.Resolve(pathFolder + "\\" + *name);
      if (found && !found->isDirectory) {
        target = std::move(found);
        break;
      }
    }
  }
  if (!target) return Failed(env, target.error());
  hostfs::Result<std::string> program = target->hostPath;
  if (target->isDirectory || !IsExecutableFile(target->hostPath)) {
    program = env.launcher.OpenerPath();
    if (!program) return Failed(env, program.error());
  }
  const std::optional<std::string> dosPath = env.files.DosPathOfHost(*program, false);
  if (!dosPath) return Failed(env, ERROR_NO_ASSOCIATION);
  const std::string ansi = env.codePage.ToAnsi(*dosPath);
  const std::string text = ansi.substr(0, env.codePage.AnsiCut(ansi, platform::MAX_PATH - 1));
  env.Write(result, text.c_str(), static_cast<uint32_t>(text.size() + 1));
  return kSucceeded;
}

// ShellExecuteA (shell32)
// "open" (also the default verb) and "explore" are known: a program starts with the parameters
// as its arguments, a folder or a document with an extension opens with the host's opener. A
// missing file is that, whatever the verb; a document without an extension has no
// association, as on Windows. The show command means nothing to a host process.
uint32_t ShellExecuteA(Env& env, Hwnd, Str operation, Str file, Str parameters, Str directory,
                       uint32_t) {
  std::optional<std::string> verb, name, params, folder;
  if (!env.ReadOptionalString(operation, verb) || !env.ReadOptionalString(parameters, params) ||
      !env.ReadOptionalString(directory, folder) || !(name = env.ReadString(file))) {
    return 0;
  }
  const std::string path = InDirectory(folder, *name);
  const hostfs::Result<hostfs::ResolvedPath> target = env.files.Resolve(path);
  if (!target) {
    if (IsPathName(*name)) return Failed(env, target.error());
    const hostfs::Result<std::string> program = env.launcher.FindProgram(*name);
    if (!program) return Failed(env, program.error());
  }
  if (verb && !verb->empty() && !hostfs::EqualsFolded(*verb, "open") &&
      !hostfs::EqualsFolded(*verb, "explore")) {
    return Failed(env, ERROR_NO_ASSOCIATION);
  }
  hostfs::Result<std::shared_ptr<Child>> started = ERROR_FILE_NOT_FOUND;
  if (target && (target->isDirectory || !IsExecutableFile(target->hostPath))) {
    if (!target->isDirectory && !HasExtension(*name)) return Failed(env, ERROR_NO_ASSOCIATION);
    started = env.launcher.Open(target->hostPath, folder);
  } else {
    // A program where the name says, or a bare name looked for as any program is.
    const std::string program = target ? path : *name;
    std::string commandLine = "\"" + program + "\"";
    if (params && !params->empty()) commandLine += " " + *params;
    started = env.launcher.Start({.commandLine = commandLine, .directory = folder});
  }
  return started ? kSucceeded : Failed(env, started.error());
}

}  // namespace machine::win32
