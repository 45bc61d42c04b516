// kernel32's drive, directory and path-form functions: what they copy out and the last errors
// they set (the path logic itself is the file system's).
#include <gtest/gtest.h>

#include "tests/win32/win32_fixture.h"

namespace machine::win32 {
namespace {

class Paths : public test::Win32Test {
 protected:
  Paths() {
    temp.Folder("Program Files/Common Files");
    temp.File("Program Files/Read Me Now.txt", "x");
  }
};

TEST_F(Paths, DriveTypesAndDriveStrings) {
  struct Case {
    std::optional<std::string_view> root;
    uint32_t type;
  } cases[] = {
      {"R:\\", platform::DRIVE_CDROM},
      {"r:", platform::DRIVE_CDROM},
      {"Q:\\", platform::DRIVE_NO_ROOT_DIR},
      {"T:\\Program Files\\", platform::DRIVE_NO_ROOT_DIR},
      {std::nullopt, platform::DRIVE_CDROM},  // none: the current drive
      {"\\", platform::DRIVE_CDROM},
      // No root, as Wine's conformance suite records GetDriveTypeA on Windows.
      {"", platform::DRIVE_NO_ROOT_DIR},
      {"C", platform::DRIVE_NO_ROOT_DIR},
      {"C?", platform::DRIVE_NO_ROOT_DIR},
      {"?", platform::DRIVE_NO_ROOT_DIR},
  };
  ASSERT_EQ(Call("kernel32", "SetCurrentDirectoryA", {Text("R:\\")}), 1u);
  for (const Case& c : cases) {
    EXPECT_EQ(Call("kernel32", "GetDriveTypeA", {c.root ? Text(*c.root) : 0}), c.type)
        << c.root.value_or("NULL");
  }
  EXPECT_NE(Call("kernel32", "GetDriveTypeA", {Text("C:\\")}), platform::DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(Call("kernel32", "GetDriveTypeA", {kBad}), platform::DRIVE_UNKNOWN);
  EXPECT_EQ(env.lastError, ERROR_NOACCESS);

  const uint32_t buffer = Buffer(32);
  const std::string expected("C:\\\0R:\\\0T:\\\0\0", 13);
  EXPECT_EQ(Call("kernel32", "GetLogicalDriveStringsA", {32, buffer}), 12u);
  std::string got(13, '?');
  space.View().ReadLinear(buffer, got.data(), 13);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(Call("kernel32", "GetLogicalDriveStringsA", {12, Buffer(12)}), 13u);
}

TEST_F(Paths, CurrentDirectoryChangesAndCopiesOut) {
  EXPECT_EQ(Call("kernel32", "SetCurrentDirectoryA", {Text("t:\\PROGRA~1\\common files")}), 1u);
  const std::string cwd = "T:\\Program Files\\Common Files";
  const uint32_t buffer = Buffer(260);
  EXPECT_EQ(Call("kernel32", "GetCurrentDirectoryA", {260, buffer}), cwd.size());
  EXPECT_EQ(StringAt(buffer), cwd);
  EXPECT_EQ(Call("kernel32", "GetCurrentDirectoryA", {static_cast<uint32_t>(cwd.size()), buffer}),
            cwd.size() + 1)
      << "no room for the zero: the size with it";

  struct Case {
    std::string_view path;
    uint32_t error;
  } bad[] = {{"T:\\Nowhere", ERROR_FILE_NOT_FOUND},
             {"T:\\Nowhere\\Deeper", ERROR_PATH_NOT_FOUND},
             {"T:\\Program Files\\Read Me Now.txt", ERROR_DIRECTORY}};
  for (const Case& c : bad) {
    EXPECT_EQ(Call("kernel32", "SetCurrentDirectoryA", {Text(c.path)}), 0u) << c.path;
    EXPECT_EQ(env.lastError, c.error) << c.path;
  }
  EXPECT_EQ(Call("kernel32", "SetCurrentDirectoryA", {kBad}), 0u);
  EXPECT_EQ(env.lastError, ERROR_NOACCESS);
  EXPECT_EQ(env.files.GetCurrentDirectory(), cwd) << "failures leave the directory";
}

TEST_F(Paths, FullPathNameWithItsFilePart) {
  ASSERT_EQ(Call("kernel32", "SetCurrentDirectoryA", {Text("T:\\Program Files")}), 1u);
  const std::string full = "T:\\Program Files\\new.txt";
  const uint32_t buffer = Buffer(260), part = Buffer(4);
  EXPECT_EQ(Call("kernel32", "GetFullPathNameA", {Text("new.txt"), 260, buffer, part}),
            full.size());
  EXPECT_EQ(StringAt(buffer), full);
  EXPECT_EQ(Load<uint32_t>(part), buffer + full.rfind('\\') + 1);

  EXPECT_EQ(Call("kernel32", "GetFullPathNameA", {Text("T:\\dir\\"), 260, buffer, part}), 7u);
  EXPECT_EQ(Load<uint32_t>(part), 0u) << "a folder named by its separator has no file part";

  const uint32_t small = Buffer(8, 'x');
  EXPECT_EQ(Call("kernel32", "GetFullPathNameA",
                 {Text("new.txt"), static_cast<uint32_t>(full.size()), small, part}),
            full.size() + 1);
  EXPECT_EQ(Load<uint8_t>(small), 'x') << "too small: nothing written";

  // A device: "\\.\" and its name, no file part.
  EXPECT_EQ(
      Call("kernel32", "GetFullPathNameA", {Text("T:\\Program Files\\nul.txt"), 260, buffer, part}),
      7u);
  EXPECT_EQ(StringAt(buffer), "\\\\.\\nul");
  EXPECT_EQ(Load<uint32_t>(part), 0u);

  // A null or empty name: 0 and the last error as it was, as NT 4 and XP leave it (Wine's
  // conformance suite, kernel32's path tests; Windows 7 sets ERROR_INVALID_NAME).
  for (const uint32_t name : {0u, Text("")}) {
    env.lastError = 1234;
    const uint32_t untouched = Buffer(8, 'x');
    EXPECT_EQ(Call("kernel32", "GetFullPathNameA", {name, 260, untouched, part}), 0u);
    EXPECT_EQ(env.lastError, 1234u);
    EXPECT_EQ(Load<uint8_t>(untouched), 'x');
  }
  EXPECT_EQ(Call("kernel32", "GetFullPathNameA", {kBad, 260, buffer, part}), 0u);
  EXPECT_EQ(env.lastError, ERROR_NOACCESS) << "neither null nor mapped";
  env.lastError = 0;
  EXPECT_EQ(Call("kernel32", "GetFullPathNameA", {Text("new.txt"), 260, AtEnd(8), part}), 0u);
  EXPECT_EQ(env.lastError, ERROR_NOACCESS);
  env.lastError = 0;
  EXPECT_EQ(Call("kernel32", "GetFullPathNameA", {Text("new.txt"), 260, buffer, kBad}), 0u);
  EXPECT_EQ(env.lastError, ERROR_NOACCESS);
}

TEST_F(Paths, ShortPathNameOfExistingEntriesOnly) {
  const std::string shortPath = "T:\\PROGRA~1\\README~1.TXT";
  const uint32_t buffer = Buffer(260);
  EXPECT_EQ(Call("kernel32", "GetShortPathNameA",
                 {Text("T:\\Program Files\\Read Me Now.txt"), buffer, 260}),
            shortPath.size());
  EXPECT_EQ(StringAt(buffer), shortPath);
  EXPECT_EQ(Call("kernel32", "GetShortPathNameA",
                 {Text("T:\\Program Files\\Read Me Now.txt"), buffer, 3}),
            shortPath.size() + 1);
  EXPECT_EQ(
      Call("kernel32", "GetShortPathNameA", {Text("T:\\Program Files\\gone.txt"), buffer, 260}),
      0u);
  EXPECT_EQ(env.lastError, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Call("kernel32", "GetShortPathNameA", {Text("T:\\Program Files"), kBad, 260}), 0u);
  EXPECT_EQ(env.lastError, ERROR_NOACCESS);
}

TEST_F(Paths, TempPathEndsInABackslash) {
  environment.Set("TMP", "T:\\Program Files");
  const uint32_t buffer = Buffer(260);
  EXPECT_EQ(Call("kernel32", "GetTempPathA", {260, buffer}), 17u);
  EXPECT_EQ(StringAt(buffer), "T:\\Program Files\\");
  environment.Set("TMP", std::nullopt);
  environment.Set("TEMP", "t:\\");
  EXPECT_EQ(Call("kernel32", "GetTempPathA", {260, buffer}), 3u);
  EXPECT_EQ(StringAt(buffer), "t:\\") << "its full path: the drive letter as written";
  EXPECT_EQ(Call("kernel32", "GetTempPathA", {2, buffer}), 4u);
}

// Source: Microsoft's GetTempPath page of the NT 4 and 9x era (TMP, then TEMP, then the current
// directory; USERPROFILE is a later Windows' step) and the public conformance cases.
TEST(TempPath, NeitherVariableIsTheCurrentDirectoryOnEverySystemPlayed) {
  for (const System system : {System::Nt4, System::Win95, System::Win98}) {
    test::Win32Machine m(system);
    m.temp.Folder("Work");
    m.temp.Folder("Profile");
    ASSERT_EQ(m.Call("kernel32", "SetCurrentDirectoryA", {m.Text("T:\\Work")}), 1u);
    m.environment.Set("TMP", std::nullopt);
    m.environment.Set("TEMP", std::nullopt);
    m.environment.Set("USERPROFILE", "T:\\Profile");
    const uint32_t buffer = m.Buffer(260);
    EXPECT_EQ(m.Call("kernel32", "GetTempPathA", {260, buffer}), 8u);
    EXPECT_EQ(m.StringAt(buffer), "T:\\Work\\") << ProfileOf(system).name;
  }
}

TEST_F(Paths, SearchPathLooksInTheGivenFoldersWithTheExtension) {
  const uint32_t buffer = Buffer(260), part = Buffer(4);
  const std::string found = "T:\\Program Files\\Read Me Now.txt";
  EXPECT_EQ(Call("kernel32", "SearchPathA",
                 {Text("T:\\Nowhere;T:\\Program Files"), Text("read me now"), Text(".txt"), 260,
                  buffer, part}),
            found.size());
  EXPECT_EQ(StringAt(buffer), "T:\\Program Files\\read me now.txt");
  EXPECT_EQ(Load<uint32_t>(part), buffer + found.rfind('\\') + 1);

  ASSERT_EQ(Call("kernel32", "SetCurrentDirectoryA", {Text("T:\\Program Files")}), 1u);
  EXPECT_GT(Call("kernel32", "SearchPathA", {0, Text("Read Me Now.txt"), 0, 260, buffer, 0}), 0u)
      << "no path: the current directory first";
  EXPECT_EQ(Call("kernel32", "SearchPathA", {0, Text("absent.txt"), 0, 260, buffer, 0}), 0u);
  EXPECT_EQ(env.lastError, ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace machine::win32
