// What the machine starts with, as the report and the first commands show it: a current folder too
// deep for its long names, one too deep for any DOS path, and a temporary folder no drive holds.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/fixture.h"
#include "tests/e2e/reda_process.h"
#include "tests/support/temp_folder.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// `levels` nested folders named after `name` below `root`; the deepest one's host path.
std::string Nested(const test_support::TempFolder& root, int levels, const std::string& name) {
  std::string relative;
  for (int i = 0; i < levels; ++i) relative += (i > 0 ? "/" : "") + name + std::to_string(i);
  return root.Folder(relative);
}

std::string ReportLine(const std::string& out, std::string_view label) {
  const size_t at = out.find(label);
  if (at == std::string::npos) return "(none)";
  const size_t start = at + label.size();
  return out.substr(start, out.find('\r', start) - start);
}

TEST(StartStateTest, AFolderTooLongForItsLongNamesIsUsedInShortNames) {
  test_support::TempFolder drive("e2e-deep");
  const std::string deep = Nested(drive, 6, "folder number with a long name for testing ");
  ASSERT_GT(deep.size() - drive.root().size(), 260u);
  drive.File(fs::relative(deep, drive.root()).string() + "/inside.txt");
  // Started by a name relative to the current directory, it leaves a file in its own.
  std::ofstream(deep + "/leave-file") << "#!/bin/sh\necho left > here.txt\n";
  fs::permissions(deep + "/leave-file", fs::perms::owner_all);

  const Outcome outcome =
      RunReda(PlainLaunch(deep, {"--drive=C=" + drive.root()}), "*.*\nleave-file\n");
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("inside.txt"), std::string::npos) << outcome.out;
  EXPECT_TRUE(fs::exists(deep + "/here.txt"));
  EXPECT_EQ(outcome.err, "");
}

TEST(StartStateTest, AFolderTooDeepForAnyDosPathStartsAtTheRootAndSaysSo) {
  test_support::TempFolder drive("e2e-deeper");
  const std::string deep = Nested(drive, 30, "Folder ");
  const Outcome outcome = RunReda(PlainLaunch(deep, {"--drive=C=" + drive.root()}), "");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(ReportLine(outcome.out, "The current directory is: "), "C:\\");
  EXPECT_NE(outcome.err.find("reda: the host folder " + deep), std::string::npos) << outcome.err;
}

TEST(StartStateTest, NoHostPathStandsInForTemp) {
  test_support::TempFolder drive("e2e-temp");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string temp;
  };
  const Case cases[] = {
      {"a drive that does not hold it", {"--drive=C=", "--drive=D=" + drive.root()}, ""},
      {"a drive that holds it", {"--drive=C=", "--drive=D=" + drive.root()}, "D:\\scratch"},
  };
  for (const Case& c : cases) {
    Launch launch = PlainLaunch(drive.root(), c.args);
    std::erase_if(launch.env, [](const std::string& v) { return v.starts_with("temp="); });
    if (!c.temp.empty()) launch.env.push_back("TMPDIR=" + drive.Folder("scratch"));
    const Outcome outcome = RunReda(launch, "");
    EXPECT_EQ(ReportLine(outcome.out, "Your TEMP directory is  : "), c.temp) << c.what;
  }
}

// No drive at all leaves no current directory to start in: a bad command line, not a C: that
// the report would show as current while calling it invalid.
TEST(StartStateTest, NoDriveAtAllIsRefused) {
  test_support::TempFolder folder("e2e-nodrive");
  const Outcome outcome = RunReda(PlainLaunch(folder.root(), {"--drive=C="}), "");
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_TRUE(outcome.out.empty()) << outcome.out;
  EXPECT_NE(outcome.err.find("reda: no drive is left"), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace e2e
