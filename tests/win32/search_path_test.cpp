// The search along PATH that SearchPathA without a path, FindExecutableA and CreateProcessA with
// a bare name share: after the current folder, PATH's folders, in the host's form or in the
// DOS form a Windows program sets.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/win32/win32_fixture.h"

namespace machine::win32 {
namespace {

namespace fs = std::filesystem;

class SearchPath : public test::Win32Test {
 protected:
  SearchPath() {
    temp.Folder("Work");
    temp.Folder("Tools");
    fs::copy_file("/usr/bin/true", temp.Host("Tools/tool"));
    temp.File("Tools/notes.txt", "notes");
    EXPECT_EQ(Call("kernel32", "SetCurrentDirectoryA", {Text("T:\\Work")}), 1u);
  }
  bool Starts(std::string_view commandLine) {
    platform::STARTUPINFO si{};
    si.cb = sizeof si;
    const uint32_t pi = Buffer(sizeof(platform::PROCESS_INFORMATION), 0);
    if (Call("kernel32", "CreateProcessA",
             {0, Text(commandLine), 0, 0, 0, 0, 0, 0, Record(si), pi}) == 0) {
      return false;
    }
    const auto info = Load<platform::PROCESS_INFORMATION>(pi);
    Call("kernel32", "WaitForSingleObject", {info.hProcess, 0xFFFFFFFF});
    Call("kernel32", "CloseHandle", {info.hThread});
    Call("kernel32", "CloseHandle", {info.hProcess});
    return true;
  }
};

// Source: Microsoft's SearchPath page (without lpPath: the current folder, the system folders,
// then the folders of PATH), and its CreateProcess and FindExecutable pages (a bare name is
// searched for the same way).
TEST_F(SearchPath, BareNamesAreFoundAlongPath) {
  struct Case {
    const char* what;
    std::string path;  // PATH's value
    bool found;
  } cases[] = {
      {"DOS form", "T:\\Nowhere;T:\\TOOLS", true},
      {"DOS form, one folder", "t:\\tools", true},
      {"host form", "/no/such:" + temp.Host("Tools"), true},
      {"neither holds it", "T:\\Work;/usr/share", false},
  };
  const uint32_t buffer = Buffer(260), result = Buffer(platform::MAX_PATH);
  for (const Case& c : cases) {
    environment.Set("PATH", c.path);
    const uint32_t length =
        Call("kernel32", "SearchPathA", {0, Text("notes.txt"), 0, 260, buffer, 0});
    EXPECT_EQ(length != 0, c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(StringAt(buffer), "T:\\Tools\\notes.txt") << c.what;
    }
    const uint32_t shell = Call("shell32", "FindExecutableA", {Text("tool"), 0, result});
    EXPECT_EQ(shell > 32, c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(StringAt(result), "T:\\Tools\\tool") << c.what;
    }
    EXPECT_EQ(Starts("tool"), c.found) << c.what;
  }
}

}  // namespace
}  // namespace machine::win32
