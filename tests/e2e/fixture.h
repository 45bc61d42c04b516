// A small folder tree made for one test suite, mapped as the machine's drives, and the launch of
// reda on it with a fixed environment.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/reda_process.h"

namespace e2e {

class FixtureFolder {
 public:
  // An empty folder under the host's temporary folder; removed with the object.
  explicit FixtureFolder(std::string_view tag);
  ~FixtureFolder();
  FixtureFolder(const FixtureFolder&) = delete;
  FixtureFolder& operator=(const FixtureFolder&) = delete;

  const std::filesystem::path& Path() const { return root_; }
  std::string operator/(std::string_view name) const { return (root_ / name).string(); }
  // A file of `size` bytes.
  void File(std::string_view name, size_t size) const;
  void Folder(std::string_view name) const;

 private:
  std::filesystem::path root_;
};

// reda in `cwd` with the plain front end, no drives but those given, and an environment of
// PATH, windir and temp only.
Launch PlainLaunch(const std::string& cwd, std::vector<std::string> driveAndOtherArgs);

// The host's memory figures of the report replaced by "#", so that a transcript reads the same
// on every host; a negative figure keeps its "-" and shows.
std::string MaskMemoryFigures(std::string text);

}  // namespace e2e
