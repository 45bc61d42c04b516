// Starts host programs for CreateProcess, WinExec and ShellExecute: the program found by its
// DOS path or on the host PATH, its arguments split by the Windows rules, never a shell, the
// machine's current directory as its own, its own session, on the console the console host
// gives it (console_host.h), watched by the one waiter for all children.
//
// Where a program is looked for:
// - a name with a drive, '\' or '/' is a DOS path, through the machine's drives;
// - a bare name is looked for in the machine's current directory, then in every folder of the
//   environment's PATH: host folders, ':'-separated, looked in on the host whether a drive holds
//   them or not; names compared without regard to case as everywhere on the machine; only
//   executable files count there;
// - a name ending in ".exe" that is not found is looked for again without it, so that
//   "touch.exe" finds the host's "touch". No ".exe" is ever appended: host programs have none.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/environment/environment.h"
#include "machine/hostfs/file_system.h"
#include "machine/hostfs/result.h"
#include "machine/win32/process/child.h"
#include "machine/win32/process/children.h"
#include "machine/win32/process/console_host.h"

namespace machine::win32 {

struct LaunchRequest {
  // The program, a DOS path taken as it is (no search); none: the front of the command line.
  std::optional<std::string> application{};
  std::optional<std::string> commandLine{};
  // "NAME=value" entries; none: the machine's environment.
  std::optional<std::vector<std::string>> environment{};
  // A DOS path; none: the machine's current directory.
  std::optional<std::string> directory{};
};

// A name with a drive, '\' or '/': a DOS path, taken through the drives, never searched for.
bool IsPathName(std::string_view name);

// A regular file the host would run for us.
bool IsExecutableFile(const std::string& hostPath);

class Launcher {
 public:
  Launcher(hostfs::FileSystem& files, const environment::Environment& environment)
      : files_(files), environment_(environment) {}

  // The started child; a failure is told to the console host too. Errors: ERROR_FILE_NOT_FOUND,
  // ERROR_PATH_NOT_FOUND (no such program), ERROR_ACCESS_DENIED (not executable, or a folder),
  // ERROR_BAD_EXE_FORMAT (no format the host runs), ERROR_DIRECTORY (the directory is none),
  // ERROR_NOT_ENOUGH_MEMORY.
  hostfs::Result<std::shared_ptr<Child>> Start(const LaunchRequest& request);

  // Where started programs run from now on; null: StandardErrorConsole. The host is told
  // which children to watch.
  void SetConsoleHost(ConsoleHost* host);
  Children& children() { return children_; }

  // KERNEL's WinExec: above 31 when the program started, else 2 (not found), 3 (path not
  // found), 5 (access denied), 11 (bad format) or 0 (out of resources). The child is not
  // waited for, and is reaped when it ends.
  uint16_t WinExecOnHost(std::string commandLine, uint16_t show);

  // The host path of a program name, looked for as described above.
  hostfs::Result<std::string> FindProgram(std::string_view name);

  // The folders of the environment's PATH as DOS paths: host folders, ':'-separated, as the
  // host hands PATH over, or DOS paths, ';'-separated, as a Windows program sets it. Left out
  // are folders no drive holds, missing ones, and relative host ones, which would name the
  // host's own working directory.
  std::vector<std::string> DosPathFolders() const;

  // The host program that opens documents and folders (ShellExecute, FindExecutable), a name
  // looked for as a program is.
  void SetOpener(std::string program) { opener_ = std::move(program); }
  // Its host path; ERROR_NO_ASSOCIATION when the host has none.
  hostfs::Result<std::string> OpenerPath();
  // Starts the opener on a host document or folder, in `directory` (a DOS path; none: the
  // machine's current directory).
  hostfs::Result<std::shared_ptr<Child>> Open(const std::string& hostDocument,
                                              const std::optional<std::string>& directory);

 private:
  hostfs::Result<std::shared_ptr<Child>> StartProgram(const LaunchRequest& request);
  // The absolute folders of the environment's PATH, as the host spells them.
  std::vector<std::string> HostPathFolders() const;
  hostfs::Result<std::string> HostFolderOf(const std::optional<std::string>& directory);
  std::vector<std::string> EnvironmentEntries() const;
  // `shownAs` is the command line as the user gave it, a console window's caption.
  hostfs::Result<std::shared_ptr<Child>> Spawn(std::string program, std::vector<std::string> argv,
                                               const std::optional<std::string>& directory,
                                               std::optional<std::vector<std::string>> environment,
                                               std::string_view shownAs);

  hostfs::FileSystem& files_;
  const environment::Environment& environment_;
  std::string opener_ = "xdg-open";
  StandardErrorConsole standardError_;
  ConsoleHost* consoles_ = &standardError_;
  Children children_;
};

}  // namespace machine::win32
