#include "machine/terminal/console/hang_ups.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace machine::terminal {
namespace {

using namespace std::chrono_literals;

// A program that ignores SIGHUP, in a session of its own with a child of its own.
pid_t StartDeafGroup() {
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    execl("/bin/sh", "sh", "-c", "trap '' HUP; sleep 1000 & wait", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

bool GroupGoneWithin(pid_t group, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (kill(-group, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(HangUps, WhatIgnoresTheHangUpIsKilledWhenItsGraceIsOver) {
  const pid_t group = StartDeafGroup();
  ASSERT_GT(group, 0);
  std::this_thread::sleep_for(100ms);  // the trap is set
  HangUps hangUps;
  hangUps.HangUp(group);
  const auto now = HangUps::Clock::now();
  EXPECT_GT(hangUps.MillisecondsToNext(now), 4000);
  hangUps.KillOverdue(now);
  std::this_thread::sleep_for(100ms);
  int status = 0;
  EXPECT_EQ(waitpid(group, &status, WNOHANG), 0) << "given its grace";

  hangUps.KillOverdue(now + HangUps::kGrace);
  ASSERT_EQ(waitpid(group, &status, 0), group);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_TRUE(GroupGoneWithin(group, 2000ms)) << "its child went with it";
  hangUps.KillOverdue(now);
  EXPECT_TRUE(hangUps.Empty());
}

}  // namespace
}  // namespace machine::terminal
