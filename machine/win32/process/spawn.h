// Starts a host program directly, never through a shell: in its own session, in a given
// folder, with standard input from /dev/null and standard output and error inherited.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace machine::win32 {

struct SpawnRequest {
  std::string program;                   // host path of the executable
  std::vector<std::string> arguments;    // argv, argv[0] included
  std::vector<std::string> environment;  // "NAME=value"
  std::string directory;                 // host folder
};

struct Spawned {
  pid_t pid = -1;
  int error = 0;  // errno of the failure when pid is -1
};

Spawned SpawnProgram(const SpawnRequest& request);

}  // namespace machine::win32
