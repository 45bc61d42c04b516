// The wait every turn of the desktop makes: sources given for one wait and sources kept.
#include "machine/terminal/console/event_loop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <array>

namespace machine::terminal {
namespace {

class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(fds_.data()), 0); }
  ~Pipe() {
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int Read() const { return fds_[0]; }
  int Write() const { return fds_[1]; }
  void Fill() const { ASSERT_EQ(write(fds_[1], "x", 1), 1); }

 private:
  std::array<int, 2> fds_{-1, -1};
};

TEST(EventLoopTest, AKeptSourceIsWatchedAtEveryWaitAGivenOneAtItsOwn) {
  EventLoop loop;
  Pipe kept, given;
  kept.Fill();
  given.Fill();
  int keptRuns = 0, givenRuns = 0;
  loop.Keep(kept.Read(), POLLIN, [&](short) { ++keptRuns; });
  loop.Add(given.Read(), POLLIN, [&](short) { ++givenRuns; });
  EXPECT_TRUE(loop.Run(0));
  EXPECT_TRUE(loop.Run(0));
  EXPECT_EQ(keptRuns, 2) << "the data stays unread, so the source stays ready";
  EXPECT_EQ(givenRuns, 1);

  loop.Forget(kept.Read());
  EXPECT_FALSE(loop.Run(0));
  EXPECT_EQ(keptRuns, 2);
}

TEST(EventLoopTest, AKeptSourceTakesNewEventsAndMayForgetItselfWhileRunning) {
  EventLoop loop;
  Pipe p;
  int writable = 0;
  loop.Keep(p.Write(), POLLOUT, [&](short revents) { writable += (revents & POLLOUT) != 0; });
  EXPECT_TRUE(loop.Run(0));
  EXPECT_EQ(writable, 1);
  loop.Keep(p.Write(), POLLIN, [&](short) { ++writable; });  // a write end is never readable
  EXPECT_FALSE(loop.Run(0));
  EXPECT_EQ(writable, 1);

  p.Fill();
  int runs = 0;
  loop.Keep(p.Read(), POLLIN, [&](short) {
    ++runs;
    loop.Forget(p.Read());
  });
  EXPECT_TRUE(loop.Run(0));
  EXPECT_FALSE(loop.Run(0));
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace machine::terminal
