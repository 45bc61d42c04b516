#include "machine/terminal/console/hang_ups.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>

namespace machine::terminal {
namespace {

bool Gone(pid_t group) {
  return kill(-group, 0) != 0 && errno == ESRCH;
}

}  // namespace

void HangUps::HangUp(pid_t group) {
  if (group <= 0) return;
  kill(-group, SIGHUP);
  kill(-group, SIGCONT);
  const bool known = std::any_of(groups_.begin(), groups_.end(),
                                 [group](const Group& g) { return g.id == group; });
  if (!known) groups_.push_back(Group{group, Clock::now() + kGrace});
}

void HangUps::KillOverdue(Clock::time_point now) {
  std::erase_if(groups_, [now](const Group& g) {
    if (Gone(g.id)) return true;
    if (now < g.killAt) return false;
    kill(-g.id, SIGKILL);
    return true;
  });
}

void HangUps::CutGraceTo(Clock::time_point at) {
  for (Group& g : groups_) g.killAt = std::min(g.killAt, at);
}

int HangUps::MillisecondsToNext(Clock::time_point now) const {
  int next = -1;
  for (const Group& g : groups_) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(g.killAt - now).count();
    const int ms = static_cast<int>(std::max<int64_t>(left, 0));
    next = next < 0 ? ms : std::min(next, ms);
  }
  return next;
}

}  // namespace machine::terminal
