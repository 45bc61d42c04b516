#include "machine/terminal/console/program_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

namespace machine::terminal {
namespace {

std::string Drain(int fd) {
  std::string got;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
  return got;
}

TEST(ProgramInput, KeepsTheNewestWithinItsLimitAndWritesThemInOrder) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
  ProgramInput input;
  // Answers nobody reads: only the last kLimit bytes' worth stay, whole and in order.
  const std::string answer = "\x1b[12;34R";
  const size_t count = 3 * ProgramInput::kLimit / answer.size();
  for (size_t i = 0; i < count; ++i) input.Push(answer);
  EXPECT_LE(input.Size(), ProgramInput::kLimit);
  EXPECT_GT(input.Size(), ProgramInput::kLimit - answer.size());
  input.Push("last");

  // A pipe takes them in pieces; what went in part goes on where it stopped.
  std::string got;
  while (input.WriteTo(fds[1]) == ProgramInput::Sent::Later) got += Drain(fds[0]);
  got += Drain(fds[0]);
  EXPECT_TRUE(input.Empty());
  EXPECT_EQ(got.size() % answer.size(), 4u);
  EXPECT_EQ(got.substr(got.size() - 4), "last");
  for (size_t at = 0; at + 4 < got.size(); at += answer.size()) {
    ASSERT_EQ(got.compare(at, answer.size(), answer), 0) << "an answer cut at " << at;
  }

  close(fds[0]);
  input.Push("x");
  const auto previous = signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(input.WriteTo(fds[1]), ProgramInput::Sent::Failed) << "nobody reads any more";
  signal(SIGPIPE, previous);
  close(fds[1]);
}

}  // namespace
}  // namespace machine::terminal
