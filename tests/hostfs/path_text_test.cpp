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

// Most cases are those the public conformance suite of Wine records on Windows NT for
// RtlGetFullPathName_U, which GetFullPathNameA hands its work to (ntdll's path tests), with its
// current directory C:\Program Files\Sub standing for theirs.
TEST(FullPath, TextualAsOnWindows) {
  const struct {
    const char* name;
    const char* full;
    const char* filePart;  // nullptr: none
  } cases[] = {
      {"c:/test", "c:\\test", "test"},  // the drive letter as written
      {"C:\\test", "C:\\test", "test"},
      {"c:/test/", "c:\\test\\", nullptr},
      {"c:/test     ", "c:\\test", "test"},
      {"c:/test  ....   ..   ", "c:\\test", "test"},
      {"c:/test/  ....   ..   ", "c:\\test\\", nullptr},
      {"c:/test/..", "c:\\", nullptr},
      {"c:/test/.. ", "c:\\test\\", nullptr},
      {"c:/test./file", "c:\\test\\file", "file"},
      {"c:/test.. /file", "c:\\test.. \\file", "file"},
      {"c:/test\\\\.\\.\\file", "c:\\test\\file", "file"},
      {"c:///test\\.\\.\\file//", "c:\\test\\file\\", nullptr},
      {"c:///test\\..\\file\\..\\//", "c:\\", nullptr},
      {"c:/test../file", "c:\\test..\\file", "file"},  // Vista's; NT 4 and XP give "test."
      {"c:.", "C:\\Program Files\\Sub", "Sub"},        // drive-relative: the machine's own form
      {"c:foo/bar", "C:\\Program Files\\Sub\\foo\\bar", "bar"},
      {"\\foo", "C:\\foo", "foo"},
      {"..", "C:\\Program Files", "Program Files"},
      {"...", "C:\\Program Files\\Sub\\", nullptr},
      {"foo/..", "C:\\Program Files\\Sub", "Sub"},
      {"?<>*\"|:", "C:\\Program Files\\Sub\\?<>*\"|:", "?<>*\"|:"},
      {"D:y", "D:\\x\\y", "y"},  // relative to D:'s own directory
      {"d:", "D:\\x", "x"},
      {"D:..", "D:\\", nullptr},
      {"..\\..\\..\\..\\a", "C:\\a", "a"},  // never above the root
      {"/...//x", "C:\\...\\x", "x"},       // three periods inside a path are a name
      // DOS devices, wherever they are and however written: no file part.
      {"\\windows\\nul", "\\\\.\\nul", nullptr},
      {"C:\\nonexistent\\nul", "\\\\.\\nul", nullptr},
      {"C:\\con\\con", "\\\\.\\con", nullptr},
      {"C:NUL.", "\\\\.\\NUL", nullptr},
      {"AUX", "\\\\.\\AUX", nullptr},
      {"COM1", "\\\\.\\COM1", nullptr},
      {"c:\\nul:", "\\\\.\\nul", nullptr},
      {"c:prn... ...", "\\\\.\\prn", nullptr},
      {"c:nul . . :", "\\\\.\\nul", nullptr},
      {"c:aux:.txt...", "\\\\.\\aux", nullptr},
      {"CoM4:", "\\\\.\\CoM4", nullptr},
      {"lpt9", "\\\\.\\lpt9", nullptr},
      {"c:\\x\\nul.txt", "\\\\.\\nul", nullptr},
      {"c:\\lpt0.txt", "c:\\lpt0.txt", "lpt0.txt"},  // not devices
      {"c:nul0", "C:\\Program Files\\Sub\\nul0", "nul0"},
      {"c:\\nul\\", "c:\\nul\\", nullptr},
      {"c:\\nul\\foo", "c:\\nul\\foo", "foo"},
      {"\\\\foo\\share\\nul", "\\\\foo\\share\\nul", "nul"},
      // UNC, a server without a share included.
      {"\\\\foo", "\\\\foo", nullptr},
      {"//foo", "\\\\foo", nullptr},
      {"\\/foo", "\\\\foo", nullptr},
      {"//", "\\\\", nullptr},
      {"//foo/", "\\\\foo\\", nullptr},
      {"\\\\srv\\share\\x\\..\\y", "\\\\srv\\share\\y", "y"},
      {"\\\\srv\\share\\..\\..", "\\\\srv\\share", nullptr},
      {"//srv/share/", "\\\\srv\\share\\", nullptr},
      // The device and verbatim roots; ".." climbs to them.
      {"//.", "\\\\.\\", nullptr},
      {"//./", "\\\\.\\", nullptr},
      {"//.//", "\\\\.\\", nullptr},
      {"//./foo", "\\\\.\\foo", "foo"},
      {"//./foo/", "\\\\.\\foo\\", nullptr},
      {"//./foo/bar", "\\\\.\\foo\\bar", "bar"},
      {"//./foo/.", "\\\\.\\foo", "foo"},
      {"//./foo/..", "\\\\.\\", nullptr},
      {"//?/", "\\\\?\\", nullptr},
      {"//?//", "\\\\?\\", nullptr},
      {"//?/foo", "\\\\?\\foo", "foo"},
      {"//?/foo/", "\\\\?\\foo\\", nullptr},
      {"//?/foo/bar", "\\\\?\\foo\\bar", "bar"},
      {"//?/foo/.", "\\\\?\\foo", "foo"},
      {"//?/foo/..", "\\\\?\\", nullptr},
      {"\\\\.\\nul", "\\\\.\\nul", "nul"},
      {"//./nul/..", "\\\\.\\", nullptr},  // ".." right after a device or the root
      {"c:\\nul\\..", "c:\\", nullptr},
      {"\\??\\foo", "C:\\??\\foo", "foo"},
  };
  const CurrentDirectories cwd = Cwd();
  for (const auto& c : cases) {
    Result<FullPathName> full = GetFullPathName(c.name, cwd);
    ASSERT_TRUE(full) << c.name;
    EXPECT_EQ(full->path, c.full) << c.name;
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
  EXPECT_EQ(GetFullPathName("", cwd).error(), ERROR_INVALID_NAME);
  EXPECT_EQ(GetFullPathName("1:\\x", cwd).error(), ERROR_INVALID_NAME);
  EXPECT_EQ(GetFullPathName("\\\\srv\\\\", cwd).error(), ERROR_BAD_PATHNAME);
}

TEST(DosPathText, VerbatimAndDeviceFormsNameTheirPath) {
  const CurrentDirectories cwd = Cwd();
  const struct {
    const char* text;
    const char* formatted;  // nullptr: an error
  } cases[] = {
      {"\\\\?\\C:\\dir\\nul", "C:\\dir\\nul"},
      {"\\\\?\\c:\\dir\\dots. ", "C:\\dir\\dots. "},  // as written, not trimmed
      {"\\\\.\\C:\\dir", "C:\\dir"},
      {"\\\\?\\UNC\\srv\\share\\x", "\\\\srv\\share\\x"},
      {"\\\\?\\C:", "C:\\"},
      {"\\\\?\\nul", nullptr},
      {"\\\\.\\COM1", nullptr},
  };
  for (const auto& c : cases) {
    Result<DosPath> path = ParsePath(c.text, cwd);
    if (!c.formatted) {
      EXPECT_EQ(path.error(), ERROR_PATH_NOT_FOUND) << c.text;
      continue;
    }
    ASSERT_TRUE(path) << c.text;
    EXPECT_EQ(path->Format(), c.formatted) << c.text;
  }
  EXPECT_FALSE(DosDeviceName("\\\\?\\C:\\dir\\nul"));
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
