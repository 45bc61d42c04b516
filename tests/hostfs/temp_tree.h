// A folder tree made in a temporary folder for one test, removed afterwards, with a wait that
// orders the birth times of entries.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "tests/support/temp_folder.h"

namespace machine::hostfs::test {

class TempTree : public test_support::TempFolder {
 public:
  TempTree() : TempFolder("hostfs") {}

  // Returns once an entry made now is born later than `rel`. The host stamps births from a
  // coarse clock, so entries made within one tick are of equal age, and then their inode
  // numbers order them, which the host hands out again as other entries go.
  void WaitUntilYoungerThan(const std::string& rel) const {
    struct statx st;
    if (statx(AT_FDCWD, Host(rel).c_str(), 0, STATX_BTIME, &st) != 0) return;
    if ((st.stx_mask & STATX_BTIME) == 0) return;
    for (;;) {
      timespec now{};
      clock_gettime(CLOCK_REALTIME_COARSE, &now);
      if (now.tv_sec > st.stx_btime.tv_sec ||
          (now.tv_sec == st.stx_btime.tv_sec && now.tv_nsec > st.stx_btime.tv_nsec)) {
        return;
      }
      usleep(500);
    }
  }
};

}  // namespace machine::hostfs::test
