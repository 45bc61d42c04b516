// A folder tree made in a temporary folder for one test, removed afterwards.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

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

 private:
  std::string root_;
};

}  // namespace machine::hostfs::test
