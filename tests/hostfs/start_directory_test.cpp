// The machine's current directory at start, from the host's current folder: one kernel32 can use,
// however deep that folder lies.
#include <gtest/gtest.h>

#include <string>

#include "machine/hostfs/file_system.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace machine::hostfs;

// `levels` folders of `name` nested in `root`, with a file in the deepest; its host path.
std::string NestedFolders(const test_support::TempFolder& root, int levels,
                          const std::string& name) {
  std::string relative;
  for (int i = 0; i < levels; ++i) relative += (i > 0 ? "/" : "") + name + std::to_string(i);
  root.File(relative + "/inside.txt");
  return root.Host(relative);
}

TEST(StartDirectoryTest, TheCurrentDirectoryIsOneKernel32CanUse) {
  struct Case {
    const char* what;
    int levels;
    std::string name;
    bool atRoot;  // the start note says why
  };
  const Case cases[] = {
      {"long names that fit", 3, "folder with a long name ", false},
      {"long names too long, short ones fit", 6, "folder number with a long name for testing ",
       false},
      {"too deep even in short names", 30, "Folder ", true},
  };
  for (const Case& c : cases) {
    test_support::TempFolder drive("start");
    HostFsConfig config;
    config.drives = {{'C', drive.root(), std::nullopt}};
    config.drivesFromMounts = false;
    config.hostCurrentDirectory = NestedFolders(drive, c.levels, c.name);
    FileSystem fs(config);
    const std::string current = fs.GetCurrentDirectory();
    EXPECT_TRUE(FitsAsCurrentDirectory(current)) << c.what << ": " << current;
    EXPECT_EQ(fs.StartNote().empty(), !c.atRoot) << c.what;
    if (c.atRoot) {
      EXPECT_EQ(current, "C:\\") << c.what;
      EXPECT_NE(fs.StartNote().find(config.hostCurrentDirectory), std::string::npos) << c.what;
      continue;
    }
    const Result<ResolvedPath> resolved = fs.Resolve(current);
    ASSERT_TRUE(resolved.ok()) << c.what;
    EXPECT_EQ(resolved->hostPath, config.hostCurrentDirectory) << c.what;
    // Relative names work from it.
    EXPECT_TRUE(fs.Resolve("inside.txt").ok()) << c.what;
    EXPECT_TRUE(fs.FindFirstFile("*.*").ok()) << c.what;
    // The DOS view's round trip, as the program saves and restores it, keeps a usable form.
    const Result<std::string> dos = fs.DosGetCurrentDirectory(0);
    ASSERT_TRUE(dos.ok()) << c.what;
    EXPECT_EQ(fs.DosChangeDirectory(*dos), 0) << c.what;
    EXPECT_TRUE(FitsAsCurrentDirectory(fs.GetCurrentDirectory())) << c.what;
    EXPECT_TRUE(fs.SetCurrentDirectory(*dos).ok()) << c.what;
    EXPECT_TRUE(fs.FindFirstFile("*.*").ok()) << c.what;
  }
}

}  // namespace
