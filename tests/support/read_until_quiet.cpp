#include "tests/support/read_until_quiet.h"

#include <poll.h>
#include <unistd.h>

namespace test_support {

std::string ReadUntilQuiet(int fd, std::chrono::milliseconds quiet) {
  std::string text;
  pollfd p{fd, POLLIN, 0};
  char buffer[4096];
  while (poll(&p, 1, static_cast<int>(quiet.count())) > 0) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace test_support
