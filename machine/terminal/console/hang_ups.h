// Started programs being ended: a process group hung up gets SIGHUP (and SIGCONT, so that a
// stopped one sees it), and whatever of the group is left after the grace Windows gives a
// console's process to return from its close event gets SIGKILL. A program that ignores SIGHUP
// so never outlives its window, nor reda.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <vector>

namespace machine::terminal {

class HangUps {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kGrace = std::chrono::seconds(5);

  void HangUp(pid_t group);
  // SIGKILL to the groups whose grace is over; forgets the groups that are gone. A group's
  // leader that has ended must have been reaped for its group to count as gone.
  void KillOverdue(Clock::time_point now = Clock::now());
  // No grace goes past `at`.
  void CutGraceTo(Clock::time_point at);
  bool Empty() const { return groups_.empty(); }
  // Until the next grace ends (0 when one is over), -1 with none.
  int MillisecondsToNext(Clock::time_point now = Clock::now()) const;

 private:
  struct Group {
    pid_t id;
    Clock::time_point killAt;
  };
  std::vector<Group> groups_;
};

}  // namespace machine::terminal
