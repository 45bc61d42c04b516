// Where a started program runs, as Windows gives a console program a console of its own. The
// front end provides it: the full-screen desktop runs the program on a pty of its own shown in a
// console window; without one, the program reads /dev/null and writes to reda's standard error.
// A test or fuzz target may give one that records the starts instead of running them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "machine/win32/process/child.h"
#include "machine/win32/process/spawn.h"

namespace machine::win32 {

// The machine's children as an event loop watches them.
class ChildEnds {
 public:
  virtual ~ChildEnds() = default;
  // Readable once a child has ended; -1 while there is none to watch.
  virtual int ReadyFd() const = 0;
  // Reaps every child that has ended, running its end handler.
  virtual void ReapEnded() = 0;
  // How many are still running.
  virtual size_t Running() const = 0;
};

struct ConsoleStart {
  pid_t pid = -1;
  int error = 0;  // errno of the failure when pid is -1
  // Set when no host process ran (a recorded start): the program counts as ended with it.
  std::optional<uint32_t> exitCode;
  // Runs once the process has ended and been reaped.
  Child::EndHandler ended;
};

class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;
  // The children whose ends the host's event loop watches, given once it is in use.
  virtual void Watch(ChildEnds& children) { (void)children; }
  // Starts `program` (found already) for `commandLine` as the user gave it.
  virtual ConsoleStart Start(SpawnRequest program, std::string_view commandLine) = 0;
  // A start that failed, as a shell would say it: "nosuchprog: The system cannot find the file
  // specified." The program itself says nothing of its starts; the host may.
  virtual void StartFailed(std::string_view outcome) { (void)outcome; }
};

// No console window: standard input is /dev/null, standard output and error are reda's
// standard error, so that reda's standard output holds only the program's own transcript.
class StandardErrorConsole final : public ConsoleHost {
 public:
  // `tell` says what became of a failed start.
  explicit StandardErrorConsole(std::function<void(std::string_view)> tell = nullptr)
      : tell_(std::move(tell)) {}
  void StartFailed(std::string_view outcome) override {
    if (tell_) tell_(outcome);
  }
  void Watch(ChildEnds& children) override { children_ = &children; }
  ConsoleStart Start(SpawnRequest program, std::string_view commandLine) override;
  // The children, for a wait that reaps them as they end; null until watched.
  ChildEnds* Children() const { return children_; }

 private:
  std::function<void(std::string_view)> tell_;
  ChildEnds* children_ = nullptr;
};

}  // namespace machine::win32
