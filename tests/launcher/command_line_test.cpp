#include "launcher/command_line.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine/profiles.h"
#include "platform/win32_records.h"
#include "tests/support/temp_folder.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;
using machine::System;
using machine::terminal::Answers;
using machine::terminal::UiChoice;

class CommandLineTest : public testing::Test {
 protected:
  CommandLineTest() {
    folder_.Folder("cd");
    folder_.Folder("a,b");
    folder_.Folder("a");
  }
  std::string Folder(const std::string& name) const { return folder_.Host(name); }

  test_support::TempFolder folder_{"options"};
};

CommandLine Parse(const std::vector<std::string>& args) {
  return ParseCommandLine(args);
}

TEST_F(CommandLineTest, NoOptionsRunWithTheDefaults) {
  const CommandLine line = Parse({});
  EXPECT_EQ(line.action, CommandLine::Action::Run);
  EXPECT_EQ(line.options.system, machine::kDefaultSystem);
  EXPECT_TRUE(line.options.drives.drives.empty());
  EXPECT_TRUE(line.options.drives.removedLetters.empty());
  EXPECT_TRUE(line.options.drives.shares.empty());
  EXPECT_TRUE(line.options.drives.drivesFromMounts);
  EXPECT_EQ(line.options.ui, UiChoice::Auto);
  EXPECT_EQ(line.options.answers, Answers::Ask);
  EXPECT_EQ(line.options.traceFile, "");
}

// Command lines that run, and what each must have set.
TEST_F(CommandLineTest, SpellingsAbbreviationsAndTheLastOneWinning) {
  using Check = std::function<void(const LaunchOptions&)>;
  const auto system = [](System s) { return Check([=](auto& o) { EXPECT_EQ(o.system, s); }); };
  const auto ui = [](UiChoice u) { return Check([=](auto& o) { EXPECT_EQ(o.ui, u); }); };
  const auto answers = [](Answers a) { return Check([=](auto& o) { EXPECT_EQ(o.answers, a); }); };
  const auto trace = [](std::string t) {
    return Check([=](auto& o) { EXPECT_EQ(o.traceFile, t); });
  };
  const Check noAutoDrives = [](auto& o) { EXPECT_FALSE(o.drives.drivesFromMounts); };
  // The drives as (letter, folder under the fixture) in order, and the removed letters.
  const auto drives = [this](std::vector<std::pair<char, std::string>> mapped,
                             std::vector<char> removed) {
    for (auto& [letter, folder] : mapped) folder = Folder(folder);
    return Check([=](const LaunchOptions& o) {
      std::vector<std::pair<char, std::string>> got;
      for (const auto& d : o.drives.drives) got.emplace_back(d.letter, d.hostFolder);
      EXPECT_EQ(got, mapped);
      EXPECT_EQ(o.drives.removedLetters, removed);
    });
  };
  // The shares as (SERVER\SHARE, folder under the fixture) in order.
  const auto shares = [this](std::vector<std::pair<std::string, std::string>> mapped) {
    for (auto& [name, folder] : mapped) folder = Folder(folder);
    return Check([=](const LaunchOptions& o) {
      std::vector<std::pair<std::string, std::string>> got;
      for (const auto& s : o.drives.shares)
        got.emplace_back(s.server + "\\" + s.share, s.hostFolder);
      EXPECT_EQ(got, mapped);
    });
  };

  const struct Case {
    std::vector<std::string> args;
    Check check;
  } cases[] = {
      {{"--system=nt4"}, system(System::Nt4)},
      {{"--system", "nt4"}, system(System::Nt4)},
      {{"--sys=win31"}, system(System::Win31)},
      {{"--sy", "win95"}, system(System::Win95)},
      {{"--system=nt4", "--system", "winme"}, system(System::WinMe)},
      {{"--ui", "plain"}, ui(UiChoice::Plain)},
      {{"--u=window", "--ui=plain"}, ui(UiChoice::Plain)},
      {{"--answer", "yes"}, answers(Answers::Yes)},
      {{"--an=yes", "--answer=no"}, answers(Answers::No)},
      {{"--trace", "/tmp/t.log"}, trace("/tmp/t.log")},
      {{"--tr=/tmp/a", "--trace=/tmp/b"}, trace("/tmp/b")},
      {{"--trace=/tmp/a", "--trace=window"},
       Check([](auto& o) { EXPECT_TRUE(o.traceWindow && o.traceFile.empty()); })},
      {{"--trace=window", "--trace=./window"},
       Check([](auto& o) { EXPECT_TRUE(!o.traceWindow && o.traceFile == "./window"); })},
      {{"--no-auto-drives"}, noAutoDrives},
      {{"--no"}, noAutoDrives},
      {{"--drive", "e=" + Folder("a"), "--dr=F=" + Folder("cd")},
       drives({{'E', "a"}, {'F', "cd"}}, {})},
      {{"--drive=D=" + Folder("a"), "--drive=d=" + Folder("cd")}, drives({{'D', "cd"}}, {})},
      {{"--drive=C=", "--drive=C=" + Folder("a")}, drives({{'C', "a"}}, {})},
      {{"--drive=C=" + Folder("a"), "--drive=c="}, drives({}, {'C'})},
      {{"--drive=X=" + Folder("a") + "/../cd"}, drives({{'X', "cd"}}, {})},
      {{"--share=\\\\srv\\pub=" + Folder("a"), "--sh", "\\\\SRV\\Pub=" + Folder("cd")},
       shares({{"SRV\\Pub", "cd"}})},
      {{"--share=\\\\srv\\pub=" + Folder("a"), "--share=\\\\srv\\doc=" + Folder("cd")},
       shares({{"srv\\pub", "a"}, {"srv\\doc", "cd"}})},
      {{"--ui=plain", "--"}, ui(UiChoice::Plain)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CommandLine line = Parse(c.args);
    ASSERT_EQ(line.action, CommandLine::Action::Run) << line.error;
    c.check(line.options);
  }
}

TEST_F(CommandLineTest, DriveTypesAndCommasInFolderNames) {
  const struct Case {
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
  };
  for (const Case& c : cases) {
    const CommandLine line = Parse({"--drive=" + c.value});
    ASSERT_EQ(line.action, CommandLine::Action::Run) << c.value << ": " << line.error;
    ASSERT_EQ(line.options.drives.drives.size(), 1u);
    EXPECT_EQ(line.options.drives.drives[0].hostFolder, Folder(c.folder));
    EXPECT_EQ(line.options.drives.drives[0].type, c.type) << c.value;
  }
}

TEST_F(CommandLineTest, EveryBadFormIsNamedInTheMessage) {
  const struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--system=win2000"}, "--system: unknown system 'win2000' (win31|win95|win98|winme|nt4)"},
      {{"--sys", "win2000"}, "--system: unknown system 'win2000' (win31|win95|win98|winme|nt4)"},
      {{"--system"}, "--system needs a value: --system=VALUE or --system VALUE"},
      {{"--dri"}, "--drive needs a value: --drive=VALUE or --drive VALUE"},
      {{"--ui=full"}, "--ui: unknown value 'full' (auto|window|plain)"},
      {{"--answer=maybe"}, "--answer: unknown value 'maybe' (ask|yes|no)"},
      {{"--answer="}, "--answer: unknown value '' (ask|yes|no)"},
      {{"--trace="}, "--trace needs a file name, or window"},
      {{"--trace", ""}, "--trace needs a file name, or window"},
      {{"--drive=" + Folder("a")}, "--drive: '" + Folder("a") + "' is not X=PATH[,TYPE]"},
      {{"--drive=1=/tmp"}, "--drive: '1=/tmp' is not X=PATH[,TYPE]"},
      {{"--drive=D=" + Folder("a") + ",floppy"},
       "--drive: unknown drive type 'floppy' (fixed, removable, cdrom, network or ram)"},
      {{"--drive=D=" + Folder("missing")}, "--drive: '" + Folder("missing") + "' is not a folder"},
      {{"--share=//srv/pub=/tmp"}, "--share: '//srv/pub=/tmp' is not \\\\SERVER\\SHARE=PATH"},
      {{"--share=\\\\srv=/tmp"}, "--share: '\\\\srv=/tmp' is not \\\\SERVER\\SHARE=PATH"},
      {{"--share=\\\\srv\\=/tmp"}, "--share: '\\\\srv\\=/tmp' is not \\\\SERVER\\SHARE=PATH"},
      {{"--share=\\\\srv\\a\\b=/tmp"},
       "--share: '\\\\srv\\a\\b=/tmp' is not \\\\SERVER\\SHARE=PATH"},
      {{"--share=\\\\srv\\pub=" + Folder("missing")},
       "--share: '" + Folder("missing") + "' is not a folder"},
      {{"--no-auto-drives=yes"}, "--no-auto-drives takes no value"},
      {{"--no=yes"}, "--no-auto-drives takes no value"},
      {{"--help=me"}, "--help takes no value"},
      {{"--s=win31"}, "option '--s' is ambiguous: --system, --share"},
      {{"--colour=red"}, "unknown option '--colour'"},
      {{"--systems=win31"}, "unknown option '--systems'"},
      {{"--=win31"}, "unknown option '--'"},
      {{"-x"}, "unknown option '-x'"},
      {{"dir"}, "unexpected argument 'dir'; reda takes options only"},
      {{"-"}, "unexpected argument '-'; reda takes options only"},
      {{"--", "--help"}, "unexpected argument '--help'; reda takes options only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<std::string> args{"--ui=plain"};  // a good option first changes nothing
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CommandLine line = Parse(args);
    EXPECT_EQ(line.action, CommandLine::Action::Error);
    EXPECT_EQ(line.error, c.message);
  }
}

TEST_F(CommandLineTest, HelpAndVersionWinOverWhatFollows) {
  EXPECT_EQ(Parse({"--ui=plain", "--help", "--bogus"}).action, CommandLine::Action::Help);
  EXPECT_EQ(Parse({"-h"}).action, CommandLine::Action::Help);
  EXPECT_EQ(Parse({"--he"}).action, CommandLine::Action::Help);
  EXPECT_EQ(Parse({"--version", "--help"}).action, CommandLine::Action::Version);
  EXPECT_EQ(Parse({"--v"}).action, CommandLine::Action::Version);
  EXPECT_EQ(Parse({"--bogus", "--help"}).action, CommandLine::Action::Error);
}

TEST_F(CommandLineTest, UsageListsEverySystemAndOption) {
  const std::string usage = UsageText();
  for (const char* text :
       {"--system=NAME", "(default: win98)", "win31   Windows 3.1", "nt4     Windows NT 4.0",
        "--drive=X=PATH[,TYPE]", "--drive=X= ", "--no-auto-drives",
        "--share=\\\\SERVER\\SHARE=PATH", "--ui=auto|window|plain", "--trace=FILE",
        "--answer=ask|yes|no", "--help", "--version", "the last one wins", "C:\\usr\\bin\\*"}) {
    EXPECT_NE(usage.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace launcher
