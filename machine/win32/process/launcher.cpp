#include "machine/win32/process/launcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "machine/hostfs/folder_cache.h"
#include "machine/hostfs/host_path.h"
#include "machine/win32/errors.h"
#include "machine/win32/process/command_line.h"
#include "machine/win32/process/error_text.h"
#include "machine/win32/process/spawn.h"

namespace machine::win32 {
namespace {

bool EndsWithExe(std::string_view name) {
  if (name.size() <= 4) return false;
  const std::string_view ext = name.substr(name.size() - 4);
  return ext[0] == '.' && (ext[1] | 0x20) == 'e' && (ext[2] | 0x20) == 'x' &&
         (ext[3] | 0x20) == 'e';
}

// The spellings of a program name to look for, in order.
std::vector<std::string> NameForms(std::string_view name) {
  std::vector<std::string> forms{std::string(name)};
  if (EndsWithExe(name)) forms.emplace_back(name.substr(0, name.size() - 4));
  return forms;
}

WinError ErrorOfSpawn(int err) {
  switch (err) {
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
    case EAGAIN:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return hostfs::WinErrorFromErrno(err);
  }
}

constexpr std::string_view kDefaultPath = "/usr/local/bin:/usr/bin:/bin";

}  // namespace

bool IsPathName(std::string_view name) {
  return name.find_first_of(":\\/") != std::string_view::npos;
}

bool IsExecutableFile(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(hostPath.c_str(), X_OK) == 0;
}

namespace {

// The host path of the first of the name's forms that is an executable entry of a host folder,
// names compared as the drives compare them. The folder's index comes from the cache the drives
// use, so a lookup reads a PATH folder again only when it has changed.
std::optional<std::string> ProgramInHostFolder(hostfs::FolderCache& folders,
                                               const std::string& folder,
                                               const std::vector<std::string>& forms) {
  const hostfs::Result<hostfs::FolderCache::Lookup> look = folders.Get(folder);
  if (!look) return std::nullopt;
  const hostfs::FolderIndex& index = *look->index;
  for (const std::string& form : forms) {
    const std::optional<size_t> at = index.Find(form);
    if (!at) continue;
    const std::string entry(index.entries()[*at].name);
    std::string hostPath = folder.back() == '/' ? folder + entry : folder + "/" + entry;
    if (IsExecutableFile(hostPath)) return hostPath;
  }
  return std::nullopt;
}

}  // namespace

hostfs::Result<std::string> Launcher::FindProgram(std::string_view name) {
  if (name.empty()) return ERROR_FILE_NOT_FOUND;
  const std::vector<std::string> forms = NameForms(name);
  if (IsPathName(name)) {
    WinError first = ERROR_SUCCESS;
    for (const std::string& form : forms) {
      hostfs::Result<hostfs::ResolvedPath> r = files_.Resolve(form);
      if (r && !r->isDirectory) return r->hostPath;
      if (first == ERROR_SUCCESS) first = r ? ERROR_ACCESS_DENIED : r.error();
    }
    return first;
  }
  for (const std::string& form : forms) {
    hostfs::Result<hostfs::ResolvedPath> r =
        files_.Resolve(files_.GetCurrentDirectory() + "\\" + form);
    if (r && IsExecutableFile(r->hostPath)) return r->hostPath;
  }
  for (const std::string& folder : HostPathFolders()) {
    if (std::optional<std::string> found = ProgramInHostFolder(files_.folders(), folder, forms))
      return *found;
  }
  return ERROR_FILE_NOT_FOUND;
}

std::vector<std::string> Launcher::HostPathFolders() const {
  const std::optional<std::string> path = environment_.Get("PATH");
  const std::string_view folders = path ? std::string_view(*path) : kDefaultPath;
  // The host's PATH, ':'-separated absolute host folders, or one a Windows program set:
  // ';'-separated DOS paths through the drives.
  const bool dosForm = folders.find_first_of(";\\") != std::string_view::npos ||
                       (folders.size() >= 2 && folders[1] == ':' && folders[0] != '/');
  std::vector<std::string> out;
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(dosForm ? ';' : ':', start);
    if (end == std::string_view::npos) end = folders.size();
    const std::string_view folder = folders.substr(start, end - start);
    start = end + 1;
    if (!dosForm) {
      if (!folder.empty() && folder[0] == '/') out.emplace_back(folder);
      continue;
    }
    const hostfs::Result<hostfs::ResolvedPath> r =
        folder.empty() ? hostfs::Result<hostfs::ResolvedPath>(hostfs::ERROR_PATH_NOT_FOUND)
                       : files_.Resolve(folder);
    if (r && r->isDirectory) out.push_back(r->hostPath);
  }
  return out;
}

std::vector<std::string> Launcher::DosPathFolders() const {
  std::vector<std::string> out;
  for (const std::string& folder : HostPathFolders()) {
    if (std::optional<std::string> dos = files_.DosPathOfHost(folder, false)) {
      out.push_back(std::move(*dos));
    }
  }
  return out;
}

hostfs::Result<std::string> Launcher::HostFolderOf(const std::optional<std::string>& directory) {
  hostfs::Result<hostfs::ResolvedPath> r =
      files_.Resolve(directory ? *directory : files_.GetCurrentDirectory());
  if (!r || !r->isDirectory) return ERROR_DIRECTORY;
  return r->hostPath;
}

std::vector<std::string> Launcher::EnvironmentEntries() const {
  std::vector<std::string> entries;
  for (const environment::Variable& v : environment_.Variables()) {
    entries.push_back(v.name + "=" + v.value);
  }
  return entries;
}

hostfs::Result<std::shared_ptr<Child>> Launcher::Start(const LaunchRequest& request) {
  hostfs::Result<std::shared_ptr<Child>> started = StartProgram(request);
  if (!started) {
    const std::string shownAs = request.commandLine   ? *request.commandLine
                                : request.application ? *request.application
                                                      : std::string();
    consoles_->StartFailed(shownAs + ": " + std::string(ErrorText(started.error())));
  }
  return started;
}

hostfs::Result<std::shared_ptr<Child>> Launcher::StartProgram(const LaunchRequest& request) {
  std::string program;
  std::vector<std::string> argv;
  if (request.application) {
    if (request.application->empty()) return ERROR_PATH_NOT_FOUND;  // names no path
    hostfs::Result<hostfs::ResolvedPath> r = files_.Resolve(*request.application);
    if (!r) return r.error();
    if (r->isDirectory) return ERROR_ACCESS_DENIED;
    program = r->hostPath;
    const std::vector<ProgramToken> readings =
        request.commandLine ? ProgramReadings(*request.commandLine) : std::vector<ProgramToken>{};
    argv.push_back(readings.empty() ? program : readings[0].name);
    if (!readings.empty()) {
      for (std::string& arg : SplitArguments(readings[0].rest)) argv.push_back(std::move(arg));
    }
  } else {
    if (!request.commandLine) return ERROR_INVALID_PARAMETER;
    // The error reported is that of the plainest reading, the first.
    std::optional<WinError> first;
    for (const ProgramToken& reading : ProgramReadings(*request.commandLine)) {
      hostfs::Result<std::string> found = FindProgram(reading.name);
      if (!found) {
        if (!first) first = found.error();
        continue;
      }
      program = *found;
      argv.push_back(IsPathName(reading.name) ? program
                                              : std::string(hostfs::HostBaseName(program)));
      for (std::string& arg : SplitArguments(reading.rest)) argv.push_back(std::move(arg));
      break;
    }
    if (program.empty()) return first.value_or(ERROR_FILE_NOT_FOUND);
  }

  std::string shownAs = request.commandLine ? *request.commandLine : *request.application;
  return Spawn(std::move(program), std::move(argv), request.directory, request.environment,
               shownAs);
}

void Launcher::SetConsoleHost(ConsoleHost* host) {
  consoles_ = host != nullptr ? host : &standardError_;
  consoles_->Watch(children_);
}

hostfs::Result<std::shared_ptr<Child>> Launcher::Spawn(
    std::string program, std::vector<std::string> argv, const std::optional<std::string>& directory,
    std::optional<std::vector<std::string>> environment, std::string_view shownAs) {
  children_.ReapEnded();
  hostfs::Result<std::string> folder = HostFolderOf(directory);
  if (!folder) return folder.error();
  SpawnRequest request{.program = std::move(program),
                       .arguments = std::move(argv),
                       .environment = environment ? std::move(*environment) : EnvironmentEntries(),
                       .directory = *folder,
                       .terminal = {}};
  ConsoleStart started = consoles_->Start(std::move(request), shownAs);
  if (started.pid < 0) return ErrorOfSpawn(started.error);
  if (started.exitCode) return Child::Finished(started.pid, *started.exitCode);
  std::shared_ptr<Child> child = children_.Adopt(started.pid, std::move(started.ended));
  if (!child) return ERROR_NOT_ENOUGH_MEMORY;
  return child;
}

hostfs::Result<std::string> Launcher::OpenerPath() {
  hostfs::Result<std::string> opener = FindProgram(opener_);
  if (!opener) return ERROR_NO_ASSOCIATION;
  return opener;
}

hostfs::Result<std::shared_ptr<Child>> Launcher::Open(const std::string& hostDocument,
                                                      const std::optional<std::string>& directory) {
  hostfs::Result<std::string> opener = OpenerPath();
  if (!opener) return opener.error();
  std::vector<std::string> argv{std::string(hostfs::HostBaseName(*opener)), hostDocument};
  const std::string shownAs = argv[0] + " " + hostDocument;
  return Spawn(std::move(*opener), std::move(argv), directory, std::nullopt, shownAs);
}

uint16_t Launcher::WinExecOnHost(std::string commandLine, uint16_t /*show*/) {
  const hostfs::Result<std::shared_ptr<Child>> started =
      Start({.commandLine = std::move(commandLine)});
  if (started) return 33;  // an instance handle: above 31
  switch (static_cast<uint32_t>(started.error())) {
    case ERROR_FILE_NOT_FOUND:
      return 2;
    case ERROR_PATH_NOT_FOUND:
      return 3;
    case ERROR_ACCESS_DENIED:
      return 5;
    case ERROR_BAD_EXE_FORMAT:
      return ERROR_BAD_FORMAT;
    default:
      return 0;
  }
}

}  // namespace machine::win32
