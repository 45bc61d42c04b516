// A folder tree made in a temporary folder for one test, removed afterwards.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace machine::hostfs::test {

class TempTree {
 public:
  TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hostfs-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    chmod(root_.c_str(), 0755);
  }
  ~TempTree() {
    // Give back permissions a test took away, so the tree can be removed.
    for (auto& e : std::filesystem::recursive_directory_iterator(
             root_, std::filesystem::directory_options::skip_permission_denied)) {
      if (e.is_directory() && !e.is_symlink()) chmod(e.path().c_str(), 0755);
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string Host(const std::string& rel) const { return root_ + "/" + rel; }

  void Dir(const std::string& rel) const { std::filesystem::create_directories(Host(rel)); }
  void File(const std::string& rel, const std::string& content = "") const {
    std::ofstream(Host(rel), std::ios::binary) << content;
  }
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

 private:
  std::string root_;
};

}  // namespace machine::hostfs::test
