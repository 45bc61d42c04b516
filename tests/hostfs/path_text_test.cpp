// The textual path forms: parsing against the current directories, GetFullPathName and the DOS
// expansion.
#include <gtest/gtest.h>

#include "machine/hostfs/full_path.h"

namespace machine::hostfs {
namespace {

// C: is the current drive, so a bare "a.txt" lands in C:\Program Files\Sub, while "D:y" takes D:'s
// folder and gives D:\x\y. Both drives stand below their root, so a folder that gets lost on the
// way shows in the result.
CurrentDirectories Cwd() {
  CurrentDirectories cwd;
  cwd.Set('C', {"Program Files", "Sub"});
  cwd.Set('D', {"x"});
  cwd.SetCurrentDrive('C');
  return cwd;
}

TEST(FullPath, TextualAsOnWindows) {
  const struct {
    const char* name;
    const char* full;
    const char* filePart;  // nullptr: none
  } cases[] = {
      {"C:\\a\\b", "C:\\a\\b", "b"},
      {"c:/a//b/", "C:\\a\\b\\", nullptr},
      {"\\a", "C:\\a", "a"},
      {"a.txt", "C:\\Program Files\\Sub\\a.txt", "a.txt"},
      {"..\\a", "C:\\Program Files\\a", "a"},
      {"..\\..\\..\\..\\a", "C:\\a", "a"},  // never above the root
      {"C:\\..", "C:\\", nullptr},
      {"C:\\", "C:\\", nullptr},
      {"D:y", "D:\\x\\y", "y"},  // relative to D:'s own directory
      {"d:", "D:\\x", "x"},
      {"D:..", "D:\\", nullptr},
      {"C:\\a\\b.", "C:\\a\\b", "b"},
      {"C:\\a\\b. . ", "C:\\a\\b", "b"},
      {"C:\\a.\\b", "C:\\a\\b", "b"},   // a single trailing period of an inner part goes
      {"C:\\a \\b", "C:\\a \\b", "b"},  // its spaces stay
      {"C:\\a\\b \\", "C:\\a\\b \\", nullptr},
      {"C:\\a\\.\\b\\.", "C:\\a\\b", "b"},
      {"C:\\a\\...", "C:\\a\\", nullptr},
      {"/...//x", "C:\\...\\x", "x"},         // three periods inside a path are a name
      {"C:\\x\\...\\.", "C:\\x\\", nullptr},  // trimmed once "." is gone
      {"C:\\a\\*.txt", "C:\\a\\*.txt", "*.txt"},
      {"\\\\srv\\share\\x\\..\\y", "\\\\srv\\share\\y", "y"},
      {"\\\\srv\\share\\..\\..", "\\\\srv\\share", nullptr},
      {"//srv/share/", "\\\\srv\\share\\", nullptr},
  };
  const CurrentDirectories cwd = Cwd();
  for (const auto& c : cases) {
    Result<FullPathName> full = GetFullPathName(c.name, cwd);
    ASSERT_TRUE(full) << c.name;
    EXPECT_EQ(full->path, c.full) << c.name;
    // The file part is an offset into the finished path, not a string of its own: for C:\a\b it is
    // 5, and the rest of the path from there is "b". A path that ends in a backslash or is a bare
    // share has none.
    if (c.filePart) {
      ASSERT_TRUE(full->filePart) << c.name;
      EXPECT_EQ(full->path.substr(*full->filePart), c.filePart) << c.name;
    } else {
      EXPECT_FALSE(full->filePart) << c.name;
    }
  }
}

TEST(FullPath, BadNames) {
  const CurrentDirectories cwd = Cwd();
  // An empty name is an error here, whereas ExpandDosPath turns it into the current folder.
  EXPECT_EQ(GetFullPathName("", cwd).error(), ERROR_INVALID_NAME);
  EXPECT_EQ(GetFullPathName("1:\\x", cwd).error(), ERROR_INVALID_NAME);
  // A network name needs both server and share; the server alone fails with its own code, with or
  // without a backslash after it.
  EXPECT_EQ(GetFullPathName("\\\\srv", cwd).error(), ERROR_BAD_PATHNAME);
  EXPECT_EQ(GetFullPathName("\\\\srv\\", cwd).error(), ERROR_BAD_PATHNAME);
}

TEST(FullPath, BufferTooSmallCountsTheTerminatingZero) {
  // A result that fits is reported by its length without the zero, one that does not by the size
  // needed with it. Five characters fit in 6 bytes and give 5; a buffer of 5 lacks room for the
  // zero and gives 6.
  EXPECT_EQ(Win32StringResult(5, 6), 5u);
  EXPECT_EQ(Win32StringResult(5, 5), 6u);
  EXPECT_EQ(Win32StringResult(5, 0), 6u);
}

TEST(DosExpand, UpperCaseFullPathWithEightThreeParts) {
  CurrentDirectories dos;
  // D: gets no folder, so "d:file" expands from its root.
  dos.Set('C', {"PROGRA~1"});
  dos.SetCurrentDrive('C');
  const struct {
    const char* name;
    const char* expanded;
  } cases[] = {
      {"readme.txt", "C:\\PROGRA~1\\README.TXT"},
      {"..\\verylongname.text", "C:\\VERYLONG.TEX"},
      {"d:\\x\\.\\y\\", "D:\\X\\Y\\"},
      {"d:file", "D:\\FILE"},
      {"FILE.", "C:\\PROGRA~1\\FILE"},
      {"", "C:\\PROGRA~1"},
      {"\\a.b.c", "C:\\A.B"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandDosPath(c.name, dos), c.expanded) << c.name;

  // Twenty parts make 112 characters, all upper case and within 8.3, so the cut at kDosPathMax is
  // the only change the expansion can make.
  std::string deep = "C:";
  for (int i = 0; i < 20; ++i) deep += "\\DIR" + std::to_string(i);
  const std::string expanded = ExpandDosPath(deep, dos);
  EXPECT_EQ(expanded.size(), kDosPathMax);
  EXPECT_EQ(expanded, deep.substr(0, kDosPathMax));
}

}  // namespace
}  // namespace machine::hostfs
