// Starts a host program directly, never through a shell: in its own session, in a given folder,
// on a terminal of its own (its controlling terminal and its three standard streams) or with
// standard input from /dev/null and standard output and error on a given descriptor.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace machine::win32 {

struct SpawnRequest {
  std::string program;                   // host path of the executable
  std::vector<std::string> arguments;    // argv, argv[0] included
  std::vector<std::string> environment;  // "NAME=value"
  std::string directory;                 // host folder
  std::string terminal;                  // a pty's slave side; empty: none
  int outputFd = STDERR_FILENO;          // standard output and error without a terminal
};

struct Spawned {
  pid_t pid = -1;
  int error = 0;  // errno of the failure when pid is -1
};

Spawned SpawnProgram(const SpawnRequest& request);

}  // namespace machine::win32
