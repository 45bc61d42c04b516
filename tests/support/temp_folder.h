// A folder made under the host's temporary folder (or another parent) for one test, removed with
// everything in it when the object goes; folders a test made read-only are made writable again
// first, so that their contents can go too.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

class TempFolder {
 public:
  // "reda-<tag>-XXXXXX" under `parent`; its host path canonical, its permissions 0755.
  explicit TempFolder(std::string_view tag = "test",
                      const std::filesystem::path& parent = std::filesystem::temp_directory_path());
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's host path.
  const std::string& root() const { return root_; }
  // The host path of `relative` inside the folder.
  std::string Host(std::string_view relative) const;
  // Each makes the missing folders on the way and returns the host path.
  std::string File(std::string_view relative, std::string_view contents = "") const;
  std::string Folder(std::string_view relative) const;

 private:
  std::string root_;
};

}  // namespace test_support
