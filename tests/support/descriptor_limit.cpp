#include "tests/support/descriptor_limit.h"

#include <fcntl.h>
#include <unistd.h>

namespace test_support {

NoFreeDescriptors::NoFreeDescriptors() {
  if (getrlimit(RLIMIT_NOFILE, &saved_) != 0) return;
  const int lowest = open("/dev/null", O_RDONLY);
  if (lowest < 0) return;
  close(lowest);
  rlimit tight = saved_;
  tight.rlim_cur = static_cast<rlim_t>(lowest);
  holds_ = setrlimit(RLIMIT_NOFILE, &tight) == 0;
}

NoFreeDescriptors::~NoFreeDescriptors() {
  if (holds_) setrlimit(RLIMIT_NOFILE, &saved_);
}

}  // namespace test_support
