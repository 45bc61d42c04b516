// An owned descriptor is closed exactly once, by its last owner, and closing keeps errno.
#include "machine/host/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

namespace machine::host {
namespace {

bool IsOpen(int fd) {
  return fcntl(fd, F_GETFD) != -1;
}

TEST(UniqueFdTest, TheLastOwnerClosesItOnce) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[1]);
  const int raw = fds[0];
  {
    UniqueFd first(raw);
    UniqueFd second(std::move(first));
    EXPECT_FALSE(first.Valid());  // NOLINT(bugprone-use-after-move): moved from, it holds none
    UniqueFd third;
    third = std::move(second);
    EXPECT_EQ(third.Get(), raw);
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));
}

TEST(UniqueFdTest, ResetClosesTheOldOneAndKeepsErrno) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  UniqueFd fd(fds[0]);
  errno = ENOENT;
  fd.Reset(fds[1]);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(IsOpen(fds[0]));
  EXPECT_TRUE(IsOpen(fds[1]));
  const int released = fd.Release();
  EXPECT_FALSE(fd.Valid());
  EXPECT_TRUE(IsOpen(released));  // given up, not closed
  close(released);
}

}  // namespace
}  // namespace machine::host
