// Drives, current directories, resolution to host paths, path forms and attributes.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <iterator>
#include <string>
#include <vector>

#include "file_system_fixture.h"
#include "machine/ascii_names.h"
#include "platform/win32_records.h"

namespace machine::hostfs {
namespace {

using test::FileSystemTest;

TEST_F(FileSystemTest, ResolvesLongShortAndMixedNames) {
  FileSystem fs(Config());
  const struct {
    const char* path;
    const char* longPath;
    const char* dosPath;  // the short form of longPath, upper case
  } cases[] = {
      {"C:\\PROGRA~1\\COMMON~1\\tool.exe", "C:\\Program Files\\Common Files\\tool.exe",
       "C:\\PROGRA~1\\COMMON~1\\TOOL.EXE"},
      {"c:\\program files\\common files\\TOOL.EXE", "C:\\Program Files\\Common Files\\tool.exe",
       "C:\\PROGRA~1\\COMMON~1\\TOOL.EXE"},
      {"C:/Program Files//common~1/tool.exe", "C:\\Program Files\\Common Files\\tool.exe",
       "C:\\PROGRA~1\\COMMON~1\\TOOL.EXE"},
      {"\\progra~2", "C:\\Program Data", "C:\\PROGRA~2"},
      {"C:\\PROGRA~1\\..\\a+b.txt", "C:\\a+b.txt", "C:\\A_B~1.TXT"},
      {"..\\..\\a+b.txt. ", "C:\\a+b.txt", "C:\\A_B~1.TXT"},
      {"C:\\", "C:\\", "C:\\"},
      {"D:\\", "D:\\", "D:\\"},
      {"\\\\srv\\share\\LONG NAME.TXT", "\\\\srv\\share\\long name.txt",
       "\\\\SRV\\SHARE\\LONGNA~1.TXT"},
  };
  for (const auto& c : cases) {
    Result<ResolvedPath> r = fs.Resolve(c.path);
    ASSERT_TRUE(r) << c.path << " error " << r.error();
    EXPECT_EQ(r->longPath, c.longPath);
    Result<std::string> shortPath = fs.GetShortPathName(r->longPath);
    ASSERT_TRUE(shortPath) << r->longPath;
    EXPECT_EQ(machine::AsciiUpperText(*shortPath), c.dosPath);
    EXPECT_TRUE(r->exists);
  }
  EXPECT_EQ(fs.Resolve("C:\\PROGRA~1\\COMMON~1\\tool.exe")->hostPath,
            tree_.Host("Program Files/Common Files/tool.exe"));
  EXPECT_EQ(fs.Resolve("\\\\SRV\\SHARE")->hostPath, tree_.Host("share"));
  EXPECT_TRUE(fs.Resolve("C:\\")->isRoot);
}

TEST_F(FileSystemTest, ResolveErrors) {
  FileSystem fs(Config());
  const struct {
    const char* path;
    WinError error;
  } cases[] = {
      {"C:\\nosuch", ERROR_FILE_NOT_FOUND},     {"C:\\nosuch\\x", ERROR_PATH_NOT_FOUND},
      {"C:\\a+b.txt\\x", ERROR_PATH_NOT_FOUND}, {"C:\\a+b.txt\\", ERROR_PATH_NOT_FOUND},
      {"Q:\\x", ERROR_PATH_NOT_FOUND},          {"C:\\a*b", ERROR_INVALID_NAME},
      {"C:\\a|b", ERROR_INVALID_NAME},          {"C:\\a:b", ERROR_INVALID_NAME},
      {"\\\\OTHER\\x\\f", ERROR_BAD_NETPATH},   {"", ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) EXPECT_EQ(fs.Resolve(c.path).error(), c.error) << c.path;
}

TEST_F(FileSystemTest, NewLastPartKeepsItsLongName) {
  FileSystem fs(Config());
  Result<ResolvedPath> r = fs.Resolve("c:\\progra~1\\New File.txt. ", ResolveMode::ParentExisting);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->exists);
  EXPECT_EQ(r->newName, "New File.txt");
  EXPECT_EQ(r->hostPath, tree_.Host("Program Files/New File.txt"));
  EXPECT_EQ(r->longPath, "C:\\Program Files\\New File.txt");
  // An existing last part is still found as such.
  EXPECT_TRUE(fs.Resolve("C:\\A+B.TXT", ResolveMode::ParentExisting)->exists);
  EXPECT_EQ(fs.Resolve("C:\\nosuch\\new", ResolveMode::ParentExisting).error(),
            ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(fs.Resolve("C:\\new?", ResolveMode::ParentExisting).error(), ERROR_INVALID_NAME);
}

TEST_F(FileSystemTest, TooLongPathsFailAndNeverLandOnAnotherFile) {
  const std::string name255(255, 'a');
  tree_.File(name255);
  FileSystem fs(Config());
  ASSERT_TRUE(fs.Resolve("C:\\" + name255));
  EXPECT_EQ(fs.Resolve("C:\\" + name255 + "a").error(), ERROR_FILENAME_EXCED_RANGE);
  const std::string deep = "C:\\" + std::string(120, 'x') + "\\" + std::string(140, 'y');
  EXPECT_EQ(fs.Resolve(deep).error(), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(fs.FindFirstFile(deep + "\\*").error(), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(fs.GetShortPathName(deep).error(), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(fs.GetFileInformation(deep).error(), ERROR_FILENAME_EXCED_RANGE);
  // Short in text but long once made full against a deep current directory.
  tree_.Folder(std::string(200, 'd'));
  FileSystem deepFs(Config());
  ASSERT_TRUE(deepFs.SetCurrentDirectory("C:\\" + std::string(200, 'd')));
  EXPECT_EQ(deepFs.Resolve(std::string(60, 'z')).error(), ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(FileSystemTest, ShortAndLongPathNamesKeepThePathsForm) {
  FileSystem fs(Config());
  const struct {
    const char* path;
    const char* shortPath;
    const char* longPath;
  } cases[] = {
      {"C:\\Program Files\\Common Files\\tool.exe", "C:\\PROGRA~1\\COMMON~1\\tool.exe",
       "C:\\Program Files\\Common Files\\tool.exe"},
      // The separators as written, doubled ones too, as Wine's conformance suite records
      // GetShortPathNameA and GetLongPathNameA on Windows (kernel32's path tests).
      {"c:/program files/README.TXT", "c:/PROGRA~1/readme.txt", "c:/Program Files/readme.txt"},
      {"Program Files\\\\readme.txt", "PROGRA~1\\\\readme.txt", "Program Files\\\\readme.txt"},
      {".\\\\Program Files\\\\readme.txt", ".\\\\PROGRA~1\\\\readme.txt",
       ".\\\\Program Files\\\\readme.txt"},
      {"C:\\Program Files\\", "C:\\PROGRA~1\\", "C:\\Program Files\\"},
      {"\\\\?\\C:\\Program Files\\readme.txt", "\\\\?\\C:\\PROGRA~1\\readme.txt",
       "\\\\?\\C:\\Program Files\\readme.txt"},
      {"..", "..", ".."},
      {"c:", "c:", "c:"},
      {"Program Files\\readme.txt", "PROGRA~1\\readme.txt", "Program Files\\readme.txt"},
      {".\\Program Files\\..\\Program Data\\", ".\\PROGRA~1\\..\\PROGRA~2\\",
       ".\\Program Files\\..\\Program Data\\"},
      {"\\progra~2", "\\PROGRA~2", "\\Program Data"},
      {"C:\\", "C:\\", "C:\\"},
      {"\\\\SRV\\SHARE\\long name.txt", "\\\\SRV\\SHARE\\LONGNA~1.TXT",
       "\\\\SRV\\SHARE\\long name.txt"},
  };
  for (const auto& c : cases) {
    Result<std::string> s = fs.GetShortPathName(c.path);
    ASSERT_TRUE(s) << c.path << " error " << s.error();
    EXPECT_EQ(*s, c.shortPath);
    Result<std::string> l = fs.GetLongPathName(c.shortPath);
    ASSERT_TRUE(l) << c.shortPath;
    EXPECT_EQ(*l, c.longPath);
  }
  const struct {
    const char* path;
    WinError error;
  } failures[] = {
      {"C:\\nosuch", ERROR_FILE_NOT_FOUND},  // a missing last part
      {"C:\\nosuch\\", ERROR_FILE_NOT_FOUND},
      {"C:\\nosuch\\x", ERROR_PATH_NOT_FOUND},  // a missing folder on the way
      {"C:\\a+b.txt\\x", ERROR_PATH_NOT_FOUND},
      {"", ERROR_PATH_NOT_FOUND},  // as GetLongPathNameW's "" on NT
      {"C:\\Program Files\\*", ERROR_INVALID_NAME},
  };
  for (const auto& f : failures) {
    EXPECT_EQ(fs.GetShortPathName(f.path).error(), f.error) << f.path;
    EXPECT_EQ(fs.GetLongPathName(f.path).error(), f.error) << f.path;
  }
}

TEST_F(FileSystemTest, BootsInTheHostsCurrentDirectorySeenThroughItsDrive) {
  HostFsConfig config = Config();
  config.hostCurrentDirectory = tree_.Host("Program Files/Common Files");
  FileSystem fs(config);
  EXPECT_EQ(fs.CurrentDrive(), 'C');
  EXPECT_EQ(fs.GetCurrentDirectory(), "C:\\Program Files\\Common Files");
  EXPECT_EQ(*fs.DosGetCurrentDirectory(0), "C:\\PROGRA~1\\COMMON~1");
  EXPECT_EQ(*fs.DosGetCurrentDirectory(3), "C:\\PROGRA~1\\COMMON~1");
  EXPECT_EQ(*fs.DosGetCurrentDirectory(4), "D:\\");
  EXPECT_EQ(fs.DosGetCurrentDirectory(5).error(), ERROR_INVALID_DRIVE);
  // The innermost drive holding the folder wins.
  config.hostCurrentDirectory = tree_.Host("Program Data");
  EXPECT_EQ(FileSystem(config).GetCurrentDirectory(), "D:\\");
  // Outside every drive: the first drive's root.
  config.drives = {{'D', tree_.Host("share"), std::nullopt}};
  config.removedLetters = {'C'};
  FileSystem elsewhere(config);
  EXPECT_EQ(elsewhere.GetCurrentDirectory(), "D:\\");
}

TEST_F(FileSystemTest, CurrentDirectoriesPerDrive) {
  FileSystem fs(Config());
  ASSERT_TRUE(fs.SetCurrentDirectory("progra~1\\common~1\\"));
  EXPECT_EQ(fs.GetCurrentDirectory(), "C:\\Program Files\\Common Files");
  ASSERT_TRUE(fs.SetCurrentDirectory(".."));
  EXPECT_EQ(fs.GetCurrentDirectory(), "C:\\Program Files");
  EXPECT_EQ(fs.Resolve("readme.txt")->hostPath, tree_.Host("Program Files/readme.txt"));
  ASSERT_TRUE(fs.SetCurrentDirectory("D:\\"));
  EXPECT_EQ(fs.CurrentDrive(), 'D');
  EXPECT_EQ(fs.GetFullPathName("C:x")->path, "C:\\Program Files\\x");  // C: kept its own
  EXPECT_EQ(fs.Resolve("C:readme.txt")->longPath, "C:\\Program Files\\readme.txt");
  EXPECT_EQ(fs.SetCurrentDirectory("C:\\a+b.txt").error, ERROR_DIRECTORY);
  EXPECT_EQ(fs.SetCurrentDirectory("C:\\nosuch").error, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(fs.SetCurrentDirectory("Q:\\").error, ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(fs.CurrentDrive(), 'D');  // failures change nothing
}

TEST_F(FileSystemTest, DosChangeDirectory) {
  FileSystem fs(Config());
  EXPECT_EQ(fs.DosChangeDirectory("Q:\\"), ERROR_INVALID_DRIVE);
  EXPECT_EQ(fs.DosChangeDirectory("C:\\NOSUCH"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(fs.DosChangeDirectory("C:\\A_B~1.TXT"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(fs.DosChangeDirectory("\\PROGRA~1\\COMMON~1"), 0);
  EXPECT_EQ(*fs.DosGetCurrentDirectory(0), "C:\\PROGRA~1\\COMMON~1");
  EXPECT_EQ(fs.DosChangeDirectory("D:\\"), 0);
  EXPECT_EQ(fs.CurrentDrive(), 'D');
  EXPECT_EQ(fs.DosChangeDirectory("C:.."), 0);  // a leading C: also makes C: current
  EXPECT_EQ(fs.CurrentDrive(), 'C');
  EXPECT_EQ(fs.GetCurrentDirectory(), "C:\\Program Files");
  EXPECT_EQ(fs.DosExpandPath("readme.txt"), "C:\\PROGRA~1\\README.TXT");
  EXPECT_EQ(fs.DosExpandPath("d:x.y"), "D:\\X.Y");
  // Under UTF-8 the upper case of U+0250 takes three bytes, not two: the limit still holds.
  std::string longer = "D:";
  for (int i = 0; i < 8; ++i) longer += "\\\xC9\x90\xC9\x90\xC9\x90\xC9\x90";
  EXPECT_LE(fs.DosExpandPath(longer).size(), kDosPathMax);

  // The current folder removed meanwhile: both still name it.
  tree_.Folder("gone");
  ASSERT_EQ(fs.DosChangeDirectory("C:\\GONE"), 0);
  ASSERT_EQ(rmdir(tree_.Host("gone").c_str()), 0);
  EXPECT_EQ(*fs.DosGetCurrentDirectory(0), "C:\\GONE");
  EXPECT_EQ(fs.DosExpandPath("x.txt"), "C:\\GONE\\X.TXT");
}

TEST_F(FileSystemTest, AttributesSizesAndTimes) {
  tree_.File("dated.bin", std::string(1000, 'x'));
  const timespec times[2] = {{946782245, 0}, {946782245, 123456700}};  // 2000-01-02 03:04:05 UTC
  ASSERT_EQ(utimensat(AT_FDCWD, tree_.Host("dated.bin").c_str(), times, 0), 0);
  FileSystem fs(Config());
  const struct {
    const char* path;
    uint32_t attributes;
  } cases[] = {
      {"C:\\", platform::FILE_ATTRIBUTE_DIRECTORY},
      {"C:\\PROGRA~1", platform::FILE_ATTRIBUTE_DIRECTORY},
      {"C:\\rodir", platform::FILE_ATTRIBUTE_DIRECTORY | platform::FILE_ATTRIBUTE_READONLY},
      {"C:\\a+b.txt", platform::FILE_ATTRIBUTE_ARCHIVE},
      {"C:\\ro.txt", platform::FILE_ATTRIBUTE_ARCHIVE | platform::FILE_ATTRIBUTE_READONLY},
      {"C:\\.hidden", platform::FILE_ATTRIBUTE_ARCHIVE | platform::FILE_ATTRIBUTE_HIDDEN},
  };
  for (const auto& c : cases) {
    Result<EntryInfo> info = fs.GetFileInformation(c.path);
    ASSERT_TRUE(info) << c.path;
    EXPECT_EQ(info->attributes, c.attributes) << c.path;
    EXPECT_EQ(*fs.DosGetFileAttributes(c.path), c.attributes & 0x3F) << c.path;
  }
  EXPECT_EQ(fs.GetFileInformation("C:\\PROGRA~1")->size, 0u);
  const EntryInfo dated = *fs.GetFileInformation("C:\\dated.bin");
  EXPECT_EQ(dated.size, 1000u);
  const uint64_t ticks = (946782245ull + 11644473600ull) * 10000000ull + 1234567;
  EXPECT_EQ(dated.lastWriteTime.dwLowDateTime, static_cast<uint32_t>(ticks));
  EXPECT_EQ(dated.lastWriteTime.dwHighDateTime, static_cast<uint32_t>(ticks >> 32));
  EXPECT_EQ(fs.GetFileInformation("C:\\nosuch").error(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(fs.DosGetFileAttributes("C:\\NOSUCH").error(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(fs.DosGetFileAttributes("C:\\NOSUCH\\X").error(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileSystemTest, DriveTypesAndLogicalDrives) {
  HostFsConfig config = Config();
  config.drives.push_back({'R', tree_.Host("share"), platform::DRIVE_RAMDISK});
  FileSystem fs(config);
  const struct {
    const char* root;  // nullptr: NULL
    uint32_t type;
  } cases[] = {
      {nullptr, platform::DRIVE_FIXED},
      {"C:\\", platform::DRIVE_FIXED},
      {"c:", platform::DRIVE_FIXED},
      {"C:/", platform::DRIVE_FIXED},
      {"R:\\", platform::DRIVE_RAMDISK},
      {"C:\\Program Data\\", platform::DRIVE_NO_ROOT_DIR},
      {"Q:\\", platform::DRIVE_NO_ROOT_DIR},
      {"\\\\srv\\share\\", platform::DRIVE_REMOTE},
      {"\\\\srv\\nope\\", platform::DRIVE_NO_ROOT_DIR},
      {"\\", platform::DRIVE_FIXED},
      // No root, as Wine's conformance suite records it on Windows (kernel32's drive tests).
      {"", platform::DRIVE_NO_ROOT_DIR},
      {"C", platform::DRIVE_NO_ROOT_DIR},
      {"C?", platform::DRIVE_NO_ROOT_DIR},
      {"?", platform::DRIVE_NO_ROOT_DIR},
      {"sub", platform::DRIVE_NO_ROOT_DIR},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs.GetDriveType(c.root ? std::optional<std::string_view>(c.root) : std::nullopt),
              c.type)
        << (c.root ? c.root : "NULL");
  }
  EXPECT_EQ(fs.GetLogicalDrives(), 1u << 2 | 1u << 3 | 1u << 17);
  EXPECT_EQ(fs.GetLogicalDriveStrings(), std::string("C:\\\0D:\\\0R:\\\0", 12));
}

TEST_F(FileSystemTest, HostPathsShowAsDosPaths) {
  FileSystem fs(Config());
  EXPECT_EQ(fs.DosPathOfHost(tree_.Host("Program Files/Common Files"), false),
            "C:\\Program Files\\Common Files");
  EXPECT_EQ(fs.DosPathOfHost(tree_.Host("Program Files/Common Files"), true),
            "C:\\PROGRA~1\\COMMON~1");
  EXPECT_EQ(fs.DosPathOfHost(tree_.Host("share/long name.txt"), true),
            "\\\\SRV\\SHARE\\LONGNA~1.TXT");
  HostFsConfig config = Config();
  config.removedLetters = {'C'};
  EXPECT_EQ(FileSystem(config).DosPathOfHost(tree_.Host("a+b.txt"), true), std::nullopt);
}

// A folder the host will not list gives ERROR_ACCESS_DENIED, and so does one it lists but will
// not let into, whose entries could be neither stat'ed nor opened. Root reads every folder, so
// the checks run in a child that gives up root first.
TEST_F(FileSystemTest, UnreadableFolderIsAccessDenied) {
  for (const char* folder : {"locked", "unsearchable"}) tree_.File(std::string(folder) + "/in.txt");
  tree_.Folder("empty unsearchable");
  chmod(tree_.Host("locked").c_str(), 0);
  chmod(tree_.Host("unsearchable").c_str(), 0744);
  chmod(tree_.Host("empty unsearchable").c_str(), 0744);
  const HostFsConfig config = Config();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    FileSystem fs(config);
    const bool checks[] = {
        fs.FindFirstFile("C:\\locked\\*").error() == ERROR_ACCESS_DENIED,
        fs.Resolve("C:\\locked\\in.txt").error() == ERROR_ACCESS_DENIED,
        fs.Resolve("C:\\locked").ok(),  // the folder itself is listed in C:\ .
        fs.FindFirstFile("C:\\unsearchable\\*").error() == ERROR_ACCESS_DENIED,
        fs.Resolve("C:\\unsearchable\\in.txt").error() == ERROR_ACCESS_DENIED,
        fs.FindFirstFile("C:\\empty unsearchable\\*").ok(),  // nothing in it to fail
    };
    for (size_t i = 0; i < std::size(checks); ++i) {
      if (!checks[i]) _exit(static_cast<int>(10 + i));
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "check " << WEXITSTATUS(status) - 10 << " failed";
}

// Removes `name` in the folder `at` and all below it, relative to open folders, so depth is no
// limit (std::filesystem walks by full paths).
void RemoveDeep(int at, const char* name) {
  const int fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    if (DIR* dir = fdopendir(dup(fd))) {
      std::vector<std::string> names;
      while (const dirent* d = readdir(dir)) {
        if (std::string_view(d->d_name) != "." && std::string_view(d->d_name) != "..") {
          names.emplace_back(d->d_name);
        }
      }
      closedir(dir);
      for (const std::string& n : names) {
        if (unlinkat(fd, n.c_str(), 0) != 0) RemoveDeep(fd, n.c_str());
      }
    }
    close(fd);
  }
  unlinkat(at, name, AT_REMOVEDIR);
}

// A folder whose host path is longer than PATH_MAX, though its DOS path in short names is short:
// walked relative to open folders, it lists, resolves and reports as any other.
TEST_F(FileSystemTest, FoldersDeeperThanTheHostsPathLimit) {
  const std::string level(200, 'x');
  std::string host = tree_.root(), dos = "C:";
  int at = open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(at, 0);
  const int top = dup(at);
  for (int depth = 0; host.size() <= PATH_MAX; ++depth) {
    const std::string name = "Level " + std::to_string(depth) + level;
    ASSERT_EQ(mkdirat(at, name.c_str(), 0755), 0);
    const int next = openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(next, 0);
    close(at);
    at = next;
    host += "/" + name;
    dos += "\\LEVEL" + std::to_string(depth).substr(0, 1) + "~1";
  }
  const int file = openat(at, "deep file.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(write(file, "12345", 5), 5);
  close(file);
  close(at);

  FileSystem fs(Config());
  EXPECT_EQ(List(fs, dos + "\\*.*"),
            (std::vector<std::string>{".|", "..|", "deep file.txt|DEEPFI~1.TXT"}));
  Result<EntryInfo> info = fs.GetFileInformation(dos + "\\DEEPFI~1.TXT");
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->size, 5u);
  EXPECT_EQ(info->attributes, platform::FILE_ATTRIBUTE_ARCHIVE);
  Result<ResolvedPath> resolved = fs.Resolve(dos + "\\deep file.txt");
  ASSERT_TRUE(resolved) << resolved.error();
  EXPECT_EQ(resolved->hostPath, host + "/deep file.txt");
  platform::DosSearchRec rec{};
  EXPECT_EQ(fs.DosFindFirst(dos + "\\*.TXT", platform::faAnyFile, rec), 0);
  EXPECT_STREQ(rec.Name, "DEEPFI~1.TXT");
  EXPECT_EQ(uint32_t{rec.Size}, 5u);
  Result<uint8_t> dosAttributes = fs.DosGetFileAttributes(dos + "\\DEEPFI~1.TXT");
  ASSERT_TRUE(dosAttributes);
  EXPECT_EQ(*dosAttributes, platform::faArchive);

  RemoveDeep(top, ("Level 0" + level).c_str());
  close(top);
}

}  // namespace
}  // namespace machine::hostfs
