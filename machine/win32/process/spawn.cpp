#include "machine/win32/process/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

#include <array>

namespace machine::win32 {
namespace {

std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Signals the machine may ignore or catch (the terminal's front ends do): a child starts with
// them at their defaults and none blocked.
constexpr std::array kDefaultSignals{SIGINT,  SIGQUIT, SIGHUP,  SIGTERM, SIGPIPE,
                                     SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGWINCH};

}  // namespace

Spawned SpawnProgram(const SpawnRequest& request) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);

  if (request.terminal.empty()) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, request.outputFd, 1);
    posix_spawn_file_actions_adddup2(&actions, request.outputFd, 2);
  } else {
    // Opened after setsid, without O_NOCTTY: the session's controlling terminal.
    posix_spawn_file_actions_addopen(&actions, 0, request.terminal.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawn_file_actions_addchdir_np(&actions, request.directory.c_str());

  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : kDefaultSignals) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv = Pointers(request.arguments);
  std::vector<char*> envp = Pointers(request.environment);
  Spawned result;
  // posix_spawn, not posix_spawnp: the program is found already, and a file that is not an
  // executable fails with ENOEXEC instead of being handed to a shell.
  const int error =
      posix_spawn(&result.pid, request.program.c_str(), &actions, &attr, argv.data(), envp.data());
  if (error != 0) result = {-1, error};

  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

}  // namespace machine::win32
