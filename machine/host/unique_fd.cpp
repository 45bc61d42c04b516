#include "machine/host/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace machine::host {

void UniqueFd::Reset(int fd) {
  // Closed once even when close fails: the descriptor is gone either way on Linux. errno stays
  // as it was, so an owner going out of scope keeps the failure its caller reports.
  if (fd_ >= 0 && fd_ != fd) {
    const int saved = errno;
    close(fd_);
    errno = saved;
  }
  fd_ = fd;
}

}  // namespace machine::host
