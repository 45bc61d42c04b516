// The whole program in-process through the scripted front end, as the session fuzz target runs
// it: a listing, a start that is recorded and never run, and each way a script ends.
#include "tests/support/scripted_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/drives.h"
#include "tests/support/temp_folder.h"

namespace {

using test_support::ScriptedFrontEnd;

struct Tree {
  test_support::TempFolder folder{"scripted-session"};
  Tree() {
    folder.File("Long Name Folder/Report for January.txt", "abc");
    chmod(folder.File("bin/prog", "#!/bin/sh\ntouch ran\n").c_str(), 0755);
  }
  machine::MachineConfig Config(machine::System system) const {
    machine::MachineConfig config;
    config.system = system;
    config.drives = test_support::DrivesOn({{'C', folder.root(), {}}}, folder.root());
    config.environment = std::vector<machine::environment::Variable>{{"PATH", folder.Host("bin")},
                                                                     {"TEMP", folder.root()}};
    return config;
  }
};

// With the 32-bit functions (a listing, CreateProcess) and without them (no listing, WinExec,
// after the report's nine questions, each answered Yes): either start is recorded.
TEST(ScriptedSession, ListsAndRecordsTheStartWithAndWithoutTheBridge) {
  const Tree tree;
  for (const machine::System system : {machine::System::Win98, machine::System::Win31}) {
    const bool bridged = system != machine::System::Win31;
    SCOPED_TRACE(bridged ? "bridged" : "16-bit only");
    test_support::ScriptedSession session(tree.Config(system),
                                          {.lines = {"C:\\LONGNA~1\\*.TXT", "prog \"a b\" c", "q"},
                                           .choices = std::vector<uint8_t>(9, 0)});
    EXPECT_EQ(session.Run(), 0);
    const ScriptedFrontEnd& front = session.front();
    EXPECT_NE(front.written.find("Enter a File Spec: C:\\LONGNA~1\\*.TXT\r\n"), std::string::npos);
    EXPECT_EQ(front.written.find("Report for January.txt") != std::string::npos, bridged)
        << front.written;
    EXPECT_EQ(front.questions, bridged ? 0u : 9u);
    EXPECT_EQ(front.LinesRead(), 3u);
    ASSERT_EQ(front.consoles.starts.size(), 1u);
    const auto& start = front.consoles.starts[0];
    EXPECT_EQ(start.program, tree.folder.Host("bin/prog"));
    EXPECT_EQ(start.arguments, (std::vector<std::string>{"prog", "a b", "c"}));
    EXPECT_EQ(start.directory, tree.folder.root());
    EXPECT_FALSE(std::filesystem::exists(tree.folder.Host("ran"))) << "only recorded";
  }
}

TEST(ScriptedSession, EachEndOfTheScriptEndsTheProgram) {
  const Tree tree;
  const struct {
    ScriptedFrontEnd::AtEnd atEnd;
    int exitCode;
  } cases[] = {{ScriptedFrontEnd::AtEnd::EndOfInput, 0},
               {ScriptedFrontEnd::AtEnd::Interrupt, 255},
               {ScriptedFrontEnd::AtEnd::Close, 255}};
  for (const auto& c : cases) {
    test_support::ScriptedSession session(tree.Config(machine::System::Win98),
                                          {.lines = {"*.*"}, .choices = {}, .atEnd = c.atEnd});
    EXPECT_EQ(session.Run(), c.exitCode) << static_cast<int>(c.atEnd);
    EXPECT_EQ(session.front().LinesRead(), 1u);
  }
}

}  // namespace
