#include "demo/launch_options.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32_records.h"

namespace {

namespace fs = std::filesystem;
using demo::CommandLine;

constexpr demo::SystemChoice kSystems[] = {{"win31", "Windows 3.1"}, {"nt4", "Windows NT 4.0"}};

class LaunchOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("reda-options-" + std::to_string(getpid()));
    fs::create_directories(folder_ / "cd");
    fs::create_directories(folder_ / "a,b");
    fs::create_directories(folder_ / "a");
  }
  void TearDown() override { fs::remove_all(folder_); }

  CommandLine Parse(std::vector<std::string> args) {
    std::vector<std::string_view> views(args.begin(), args.end());
    return demo::ParseCommandLine(views, kSystems);
  }
  std::string Folder(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

TEST_F(LaunchOptionsTest, NoOptionsRunWithTheDefaults) {
  const CommandLine line = Parse({});
  EXPECT_EQ(line.action, CommandLine::Action::Run);
  EXPECT_EQ(line.options.system, "");
  EXPECT_TRUE(line.options.drives.empty());
  EXPECT_TRUE(line.options.autoDrives);
  EXPECT_EQ(line.options.ui, demo::FrontEndChoice::Auto);
  EXPECT_EQ(line.options.answer, demo::AnswerChoice::Ask);
  EXPECT_EQ(line.options.traceFile, "");
}

TEST_F(LaunchOptionsTest, EveryOptionLandsInItsSetting) {
  const CommandLine line =
      Parse({"--system=nt4", "--drive=d=" + Folder("cd") + ",cdrom", "--drive=E=" + Folder("a"),
             "--drive=C=", "--no-auto-drives", "--share=\\\\Server\\Pub=" + Folder("a"),
             "--ui=plain", "--trace=/tmp/trace.log", "--answer=no", "--system=win31"});
  ASSERT_EQ(line.action, CommandLine::Action::Run) << line.error;
  const demo::LaunchOptions& o = line.options;
  EXPECT_EQ(o.system, "win31");  // the last one given wins
  ASSERT_EQ(o.drives.size(), 3u);
  EXPECT_EQ(o.drives[0].letter, 'D');
  EXPECT_EQ(o.drives[0].hostFolder, fs::canonical(folder_ / "cd").string());
  EXPECT_EQ(o.drives[0].type, platform::DRIVE_CDROM);
  EXPECT_EQ(o.drives[1].letter, 'E');
  EXPECT_FALSE(o.drives[1].type.has_value());
  EXPECT_EQ(o.drives[2].letter, 'C');
  EXPECT_EQ(o.drives[2].hostFolder, "");  // removed
  EXPECT_FALSE(o.autoDrives);
  ASSERT_EQ(o.shares.size(), 1u);
  EXPECT_EQ(o.shares[0].server, "Server");
  EXPECT_EQ(o.shares[0].share, "Pub");
  EXPECT_EQ(o.shares[0].hostFolder, fs::canonical(folder_ / "a").string());
  EXPECT_EQ(o.ui, demo::FrontEndChoice::Plain);
  EXPECT_EQ(o.traceFile, "/tmp/trace.log");
  EXPECT_EQ(o.answer, demo::AnswerChoice::No);
}

TEST_F(LaunchOptionsTest, DriveTypesAndCommasInFolderNames) {
  struct Case {
    std::string value;
    std::string folder;
    std::optional<uint32_t> type;
  } cases[] = {
      {"X=" + Folder("a") + ",fixed", "a", platform::DRIVE_FIXED},
      {"X=" + Folder("a") + ",removable", "a", platform::DRIVE_REMOVABLE},
      {"X=" + Folder("a") + ",network", "a", platform::DRIVE_REMOTE},
      {"X=" + Folder("a") + ",ram", "a", platform::DRIVE_RAMDISK},
      {"X=" + Folder("a,b"), "a,b", std::nullopt},  // the comma belongs to the folder
      {"X=" + Folder("a,b") + ",cdrom", "a,b", platform::DRIVE_CDROM},
      {"X=" + Folder("a") + "/../cd", "cd", std::nullopt},  // canonical
  };
  for (const Case& c : cases) {
    const CommandLine line = Parse({"--drive=" + c.value});
    ASSERT_EQ(line.action, CommandLine::Action::Run) << c.value << ": " << line.error;
    ASSERT_EQ(line.options.drives.size(), 1u);
    EXPECT_EQ(line.options.drives[0].hostFolder, fs::canonical(folder_ / c.folder).string());
    EXPECT_EQ(line.options.drives[0].type, c.type) << c.value;
  }
}

TEST_F(LaunchOptionsTest, BadArgumentsAreNamedInTheMessage) {
  struct Case {
    std::string arg;
    std::string message;
  } cases[] = {
      {"--system=win2000", "--system: unknown system 'win2000' (win31|nt4)"},
      {"--system", "--system needs a value: --system=..."},
      {"--ui=full", "--ui: unknown value 'full' (auto|window|plain)"},
      {"--answer=maybe", "--answer: unknown value 'maybe' (ask|yes|no)"},
      {"--answer=", "--answer: unknown value '' (ask|yes|no)"},
      {"--trace=", "--trace needs a file name"},
      {"--drive=" + Folder("a"), "--drive: '" + Folder("a") + "' is not X=PATH[,TYPE]"},
      {"--drive=1=/tmp", "--drive: '1=/tmp' is not X=PATH[,TYPE]"},
      {"--drive=D=" + Folder("a") + ",floppy",
       "--drive: unknown drive type 'floppy' (fixed, removable, cdrom, network or ram)"},
      {"--drive=D=" + Folder("missing"), "--drive: '" + Folder("missing") + "' is not a folder"},
      {"--share=//srv/pub=/tmp", "--share: '//srv/pub=/tmp' is not \\\\SERVER\\SHARE=PATH"},
      {"--share=\\\\srv=/tmp", "--share: '\\\\srv=/tmp' is not \\\\SERVER\\SHARE=PATH"},
      {"--share=\\\\srv\\=/tmp", "--share: '\\\\srv\\=/tmp' is not \\\\SERVER\\SHARE=PATH"},
      {"--share=\\\\srv\\a\\b=/tmp", "--share: '\\\\srv\\a\\b=/tmp' is not \\\\SERVER\\SHARE=PATH"},
      {"--share=\\\\srv\\pub=" + Folder("missing"),
       "--share: '" + Folder("missing") + "' is not a folder"},
      {"--no-auto-drives=yes", "--no-auto-drives takes no value"},
      {"--colour=red", "unknown option '--colour'"},
      {"-x", "unexpected argument '-x'; reda takes options only"},
      {"dir", "unexpected argument 'dir'; reda takes options only"},
  };
  for (const Case& c : cases) {
    const CommandLine line = Parse({"--ui=plain", c.arg, "--help"});
    EXPECT_EQ(line.action, CommandLine::Action::Error) << c.arg;
    EXPECT_EQ(line.error, c.message);
  }
}

TEST_F(LaunchOptionsTest, HelpAndVersionWinOverWhatFollows) {
  EXPECT_EQ(Parse({"--ui=plain", "--help", "--bogus"}).action, CommandLine::Action::Help);
  EXPECT_EQ(Parse({"-h"}).action, CommandLine::Action::Help);
  EXPECT_EQ(Parse({"--version", "--help"}).action, CommandLine::Action::Version);
}

TEST_F(LaunchOptionsTest, UsageListsEverySystemAndOption) {
  const std::string usage = demo::UsageText(kSystems, "nt4");
  for (const char* text :
       {"--system=NAME", "(default: nt4)", "win31   Windows 3.1", "nt4     Windows NT 4.0",
        "--drive=X=PATH[,TYPE]", "--drive=X= ", "--no-auto-drives",
        "--share=\\\\SERVER\\SHARE=PATH", "--ui=auto|window|plain", "--trace=FILE",
        "--answer=ask|yes|no", "--help", "--version"}) {
    EXPECT_NE(usage.find(text), std::string::npos) << text;
  }
}

}  // namespace
