// ShellExecuteA and FindExecutableA: programs start, anything else opens with the host's opener
// (here `rm`, so that an opened document leaves a trace: it is gone).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/win32/win32_fixture.h"

namespace machine::win32 {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t SE_ERR_NOASSOC = 31;

class Shell : public test::Win32Test {
 protected:
  Shell() {
    env.launcher.SetOpener("rm");
    temp.Folder("Docs");
    temp.File("Docs/Letter to Ann.txt", "Dear Ann");
  }
  uint32_t Execute(uint32_t verb, std::string_view file, uint32_t params, uint32_t directory) {
    return Call("shell32", "ShellExecuteA",
                {0, verb, Text(file), params, directory, platform::SW_SHOWNORMAL});
  }
};

TEST_F(Shell, ADocumentOpensWithTheHostsOpener) {
  EXPECT_GT(Execute(Text("open"), "Letter to Ann.txt", 0, Text("T:\\DOCS")), 32u);
  EXPECT_TRUE(test::Eventually([&] { return !fs::exists(temp.Host("Docs/Letter to Ann.txt")); }));
}

TEST_F(Shell, AProgramStartsWithItsParametersInTheDirectory) {
  EXPECT_GT(Execute(0, "touch", Text("\"made by shell\" two"), Text("T:\\Docs")), 32u);
  EXPECT_TRUE(test::Eventually([&] {
    return fs::exists(temp.Host("Docs/made by shell")) && fs::exists(temp.Host("Docs/two"));
  }));
}

// Source: Microsoft's ShellExecute page (the SE_ERR_ codes) and the public conformance cases of
// ShellExecute with unknown verbs, missing files and files without an association.
TEST_F(Shell, FailuresGiveShellCodesAndLastErrors) {
  temp.File("Docs/no extension", "plain");
  struct Case {
    const char* what;
    uint32_t verb;
    std::string_view file;
    uint32_t result, error;
  } cases[] = {
      {"a verb with no host form", Text("print"), "T:\\Docs\\Letter to Ann.txt", SE_ERR_NOASSOC,
       ERROR_NO_ASSOCIATION},
      {"a missing file", 0, "T:\\Docs\\gone.txt", 2, ERROR_FILE_NOT_FOUND},
      {"a missing folder", 0, "T:\\Gone\\x.txt", 3, ERROR_PATH_NOT_FOUND},
      {"a missing program", 0, "reda-no-such-program-anywhere", 2, ERROR_FILE_NOT_FOUND},
      {"an unknown verb, a missing file", Text("print"), "T:\\Docs\\gone.txt", 2,
       ERROR_FILE_NOT_FOUND},
      {"an unknown verb, a missing program", Text("print"), "reda-no-such-program-anywhere", 2,
       ERROR_FILE_NOT_FOUND},
      {"a document without an extension", 0, "T:\\Docs\\no extension", SE_ERR_NOASSOC,
       ERROR_NO_ASSOCIATION},
  };
  for (const Case& c : cases) {
    env.lastError = 0;
    EXPECT_EQ(Execute(c.verb, c.file, 0, 0), c.result) << c.what;
    EXPECT_EQ(env.lastError, c.error) << c.what;
  }
  env.launcher.SetOpener("reda-no-such-opener");
  EXPECT_EQ(Execute(0, "T:\\Docs\\Letter to Ann.txt", 0, 0), SE_ERR_NOASSOC) << "no opener";
  EXPECT_TRUE(fs::exists(temp.Host("Docs/Letter to Ann.txt")));
  EXPECT_TRUE(fs::exists(temp.Host("Docs/no extension"))) << "not opened";
}

TEST_F(Shell, FindExecutableNamesTheProgramOrTheOpener) {
  temp.Folder("Bin");
  fs::copy_file("/usr/bin/true", temp.Host("Bin/Tool"));
  const uint32_t result = Buffer(platform::MAX_PATH);
  EXPECT_GT(Call("shell32", "FindExecutableA", {Text("tool"), Text("T:\\bin"), result}), 32u);
  EXPECT_EQ(StringAt(result), "T:\\Bin\\Tool") << "a program is its own";

  EXPECT_GT(Call("shell32", "FindExecutableA", {Text("T:\\Docs\\letter to ann.txt"), 0, result}),
            32u);
  const std::string opener = StringAt(result);
  EXPECT_EQ(opener.substr(0, 2), "C:") << opener;
  EXPECT_EQ(opener.substr(opener.size() - 3), "\\rm") << opener;

  EXPECT_EQ(Call("shell32", "FindExecutableA", {Text("T:\\Docs\\gone.txt"), 0, result}), 2u);
  EXPECT_EQ(env.lastError, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Call("shell32", "FindExecutableA", {Text("T:\\Docs\\letter to ann.txt"), 0, AtEnd(8)}),
            0u);
  EXPECT_EQ(env.lastError, ERROR_NOACCESS);
  env.launcher.SetOpener("reda-no-such-opener");
  EXPECT_EQ(Call("shell32", "FindExecutableA", {Text("T:\\Docs\\letter to ann.txt"), 0, result}),
            SE_ERR_NOASSOC);
}

}  // namespace
}  // namespace machine::win32
