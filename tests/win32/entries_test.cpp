// Searching, attributes, copying, moving, deleting and folders on a fixture folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "machine/hostfs/case_fold.h"
#include "machine/hostfs/dos_attrib.h"
#include "tests/win32/win32_fixture.h"

namespace machine::win32 {
namespace {

using platform::WIN32_FIND_DATA;

class Entries : public test::Win32Test {
 protected:
  Entries() {
    temp.Folder("Docs/Sub Folder");
    temp.File("Docs/README.TXT", "readme");
    temp.File("Docs/Long Report 2021.txt", "long");
    temp.File("Docs/.hidden", "");
    temp.File("locked.txt", "keep");
    chmod(temp.Host("locked.txt").c_str(), 0444);
  }
  std::string HostText(const std::string& rel) {
    std::ifstream in(temp.Host(rel), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool HostExists(const std::string& rel) { return std::filesystem::exists(temp.Host(rel)); }
  uint32_t Attributes(std::string_view path) {
    return Call("kernel32", "GetFileAttributesA", {Text(path)});
  }
  // The attributes a wildcard search of the folder lists for the entry at `path`.
  uint32_t ListedAttributes(std::string_view path) {
    const size_t cut = path.rfind('\\');
    const std::string_view entry = path.substr(cut + 1);
    const uint32_t data = Buffer(sizeof(WIN32_FIND_DATA));
    const std::string pattern = std::string(path.substr(0, cut)) + "\\*";
    const uint32_t find = Call("kernel32", "FindFirstFileA", {Text(pattern), data});
    uint32_t found = 0;
    for (bool more = find != platform::INVALID_HANDLE_VALUE; more;
         more = Call("kernel32", "FindNextFileA", {find, data}) != 0) {
      const auto record = Load<WIN32_FIND_DATA>(data);
      if (hostfs::EqualsFolded(record.cFileName, entry)) found = record.dwFileAttributes;
    }
    Call("kernel32", "FindClose", {find});
    return found;
  }
  // Calls `name` with the zero-terminated strings and values given; checks result and error.
  void Expect(std::string_view name, std::vector<uint32_t> args, uint32_t result, uint32_t error,
              std::string_view what) {
    env.lastError = 0;
    EXPECT_EQ(Call("kernel32", name, std::move(args)), result) << what;
    EXPECT_EQ(env.lastError, error) << what;
  }
};

TEST_F(Entries, FindListsEveryEntryWithItsShortName) {
  const uint32_t data = Buffer(sizeof(WIN32_FIND_DATA));
  const uint32_t find = Call("kernel32", "FindFirstFileA", {Text("t:\\docs\\*.*"), data});
  ASSERT_NE(find, platform::INVALID_HANDLE_VALUE);
  std::map<std::string, std::pair<std::string, uint32_t>> seen;  // name: alias, attributes
  do {
    const WIN32_FIND_DATA d = Load<WIN32_FIND_DATA>(data);
    seen[d.cFileName] = {d.cAlternateFileName, d.dwFileAttributes};
    if (std::string(d.cFileName) == "Long Report 2021.txt") {
      EXPECT_EQ(d.nFileSizeLow, 4u);
    }
  } while (Call("kernel32", "FindNextFileA", {find, data}) == 1);
  EXPECT_EQ(env.lastError, ERROR_NO_MORE_FILES);
  EXPECT_EQ(Call("kernel32", "FindClose", {find}), 1u);

  const std::map<std::string, std::pair<std::string, uint32_t>> expected = {
      {".", {"", 0x10}},
      {"..", {"", 0x10}},
      {".hidden", {"HIDDEN~1", 0x22}},
      {"Long Report 2021.txt", {"LONGRE~1.TXT", 0x20}},
      {"README.TXT", {"", 0x20}},
      {"Sub Folder", {"SUBFOL~1", 0x10}},
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(Entries, FindFailuresAndAFilledRecord) {
  const uint32_t data = Buffer(sizeof(WIN32_FIND_DATA));
  struct Case {
    std::string_view pattern;
    uint32_t error;
  } cases[] = {{"T:\\Docs\\*.doc", ERROR_FILE_NOT_FOUND}, {"T:\\Nowhere\\*", ERROR_PATH_NOT_FOUND}};
  for (const Case& c : cases) {
    Expect("FindFirstFileA", {Text(c.pattern), data}, platform::INVALID_HANDLE_VALUE, c.error,
           c.pattern);
  }
  Expect("FindFirstFileA", {Text("T:\\Docs\\*"), AtEnd(100)}, platform::INVALID_HANDLE_VALUE,
         ERROR_NOACCESS, "a record that does not fit");

  // One named entry; its short name is the alias.
  const uint32_t find = Call("kernel32", "FindFirstFileA", {Text("T:\\DOCS\\LONGRE~1.TXT"), data});
  ASSERT_NE(find, platform::INVALID_HANDLE_VALUE);
  EXPECT_STREQ(Load<WIN32_FIND_DATA>(data).cFileName, "Long Report 2021.txt");
  Expect("FindNextFileA", {find, kBad}, 0, ERROR_NOACCESS, "next into a bad record");
  Expect("FindNextFileA", {find, data}, 0, ERROR_NO_MORE_FILES, "one entry only");
  EXPECT_EQ(Call("kernel32", "FindClose", {find}), 1u);
  Expect("FindClose", {find}, 0, ERROR_INVALID_HANDLE, "closed twice");
}

// As Wine's conformance suite records FindFirstFileA on Windows (kernel32's file tests): a DOS
// device is one entry of its own name, FILE_ATTRIBUTE_DEVICE on 9x and
// FILE_ATTRIBUTE_ARCHIVE on NT, in a folder that must exist; a host file called "nul" is reached
// through the \\?\ form alone.
TEST_F(Entries, DeviceNamesAreOneEntryEach) {
  for (const System system : {System::Win98, System::Nt4}) {
    test::Win32Machine m(system);
    m.temp.File("Docs/nul", "a host file");
    const uint32_t attributes = system == System::Nt4 ? 0x20 : 0x40;
    const uint32_t data = m.Buffer(sizeof(WIN32_FIND_DATA));
    for (const std::string_view name : {"t:\\nul", "lpt1", "T:\\Docs\\NUL.txt", "com9:"}) {
      const uint32_t find = m.Call("kernel32", "FindFirstFileA", {m.Text(name), data});
      ASSERT_NE(find, platform::INVALID_HANDLE_VALUE) << name;
      const WIN32_FIND_DATA d = m.Load<WIN32_FIND_DATA>(data);
      EXPECT_EQ(d.dwFileAttributes, attributes) << name;
      EXPECT_EQ(d.nFileSizeLow, 0u) << name;
      EXPECT_EQ(m.Call("kernel32", "FindNextFileA", {find, data}), 0u) << name;
      EXPECT_EQ(m.env.lastError, ERROR_NO_MORE_FILES) << name;
      EXPECT_EQ(m.Call("kernel32", "FindClose", {find}), 1u);
      EXPECT_EQ(m.Call("kernel32", "GetFileAttributesA", {m.Text(name)}), attributes) << name;
    }
    const uint32_t find = m.Call("kernel32", "FindFirstFileA", {m.Text("t:\\nul"), data});
    EXPECT_STREQ(m.Load<WIN32_FIND_DATA>(data).cFileName, "nul");
    m.Call("kernel32", "FindClose", {find});
    const struct {
      std::string_view pattern;
      uint32_t error;
    } failures[] = {{"t:\\nul\\*", ERROR_PATH_NOT_FOUND},
                    {"t:\\nul*", ERROR_FILE_NOT_FOUND},
                    {"t:\\foo\\bar\\nul", ERROR_PATH_NOT_FOUND},
                    {"t:\\foo\\nul\\bar", ERROR_PATH_NOT_FOUND}};
    for (const auto& f : failures) {
      m.env.lastError = 0;
      EXPECT_EQ(m.Call("kernel32", "FindFirstFileA", {m.Text(f.pattern), data}),
                platform::INVALID_HANDLE_VALUE)
          << f.pattern;
      EXPECT_EQ(m.env.lastError, f.error) << f.pattern;
    }
    EXPECT_EQ(m.Call("kernel32", "GetFileAttributesA", {m.Text("\\\\?\\T:\\Docs\\nul")}), 0x20u)
        << "the host file, as written";
    EXPECT_EQ(m.Call("kernel32", "DeleteFileA", {m.Text("T:\\Docs\\nul")}), 0u);
    EXPECT_EQ(m.env.lastError, ERROR_ACCESS_DENIED) << "the device, not the host file";
    EXPECT_TRUE(std::filesystem::exists(m.temp.Host("Docs/nul")));
    EXPECT_EQ(m.Call("kernel32", "DeleteFileA", {m.Text("\\\\?\\T:\\Docs\\nul")}), 1u);
    EXPECT_FALSE(std::filesystem::exists(m.temp.Host("Docs/nul")));
  }
}

TEST_F(Entries, AttributesFromTheHostAndReadOnlyBothWays) {
  EXPECT_EQ(Attributes("T:\\Docs"), 0x10u);
  EXPECT_EQ(Attributes("T:\\Docs\\README.TXT"), 0x20u);
  EXPECT_EQ(Attributes("T:\\Docs\\.hidden"), 0x22u);
  EXPECT_EQ(Attributes("T:\\locked.txt"), 0x21u);
  EXPECT_EQ(Attributes("T:\\"), 0x10u);
  Expect("GetFileAttributesA", {Text("T:\\Docs\\gone")}, platform::INVALID_FILE_ATTRIBUTES,
         ERROR_FILE_NOT_FOUND, "missing file");
  Expect("GetFileAttributesA", {Text("T:\\gone\\x")}, platform::INVALID_FILE_ATTRIBUTES,
         ERROR_PATH_NOT_FOUND, "missing folder");
  Expect("GetFileAttributesA", {kBad}, platform::INVALID_FILE_ATTRIBUTES, ERROR_NOACCESS,
         "bad name");

  Expect("SetFileAttributesA", {Text("T:\\gone"), 0x01}, 0, ERROR_FILE_NOT_FOUND, "missing");
}

// What SetFileAttributesA sets GetFileAttributesA and FindFirstFileA read back, kept in
// user.DOSATTRIB (/tmp, where the tests' folders are, is ext4 here). Source: Microsoft's
// SetFileAttributes and GetFileAttributes pages (FILE_ATTRIBUTE_NORMAL "is valid only if used
// alone"; a folder's read-only bit is kept) and the public conformance cases of both.
TEST_F(Entries, AttributesSetAreReadBack) {
  if (hostfs::WriteDosAttrib(temp.Host("Docs/readme.txt"), 0x20) ==
      hostfs::DosAttribWrite::Unsupported) {
    GTEST_SKIP() << "the test folder's file system keeps no user extended attributes";
  }
  struct Case {
    std::string_view name;
    uint32_t set, reads;
  } cases[] = {
      {"T:\\Docs\\README.TXT", 0x01, 0x01},  // READONLY alone: no archive bit added
      {"T:\\Docs\\README.TXT", 0x80, 0x80},  // NORMAL
      {"T:\\Docs\\README.TXT", 0x02, 0x02},  // HIDDEN
      {"T:\\Docs\\README.TXT", 0x04, 0x04},  // SYSTEM
      {"T:\\Docs\\README.TXT", 0x27, 0x27},  // all four
      {"T:\\Docs\\README.TXT", 0x20, 0x20},  // ARCHIVE
      {"T:\\Docs", 0x01, 0x11},              // a folder keeps read-only
      {"T:\\Docs", 0x06, 0x16},
      {"T:\\Docs", 0x80, 0x10},
      {"T:\\Docs\\.hidden", 0x80, 0x80},  // set NORMAL, no longer hidden for its dot
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call("kernel32", "SetFileAttributesA", {Text(c.name), c.set}), 1u) << c.name;
    EXPECT_EQ(Attributes(c.name), c.reads) << c.name << " set " << c.set;
    const uint32_t data = Buffer(sizeof(platform::WIN32_FIND_DATA));
    const uint32_t find = Call("kernel32", "FindFirstFileA", {Text(c.name), data});
    ASSERT_NE(find, platform::INVALID_HANDLE_VALUE) << c.name;
    EXPECT_EQ(Load<platform::WIN32_FIND_DATA>(data).dwFileAttributes, c.reads) << c.name;
    Call("kernel32", "FindClose", {find});
    EXPECT_EQ(ListedAttributes(c.name), c.reads) << c.name << " in its folder's listing";
  }
  struct stat st;
  ASSERT_EQ(stat(temp.Host("Docs").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u) << "a folder's read-only bit is not its mode";
}

// A file system without user extended attributes keeps only what the mode says.
TEST_F(Entries, AttributesWithoutExtendedAttributes) {
  hostfs::XattrCalls& calls = hostfs::HostXattrCalls();
  const hostfs::XattrCalls host = calls;
  calls.get = [](const char*, const char*, void*, size_t) -> ssize_t {
    errno = ENOTSUP;
    return -1;
  };
  calls.getAt = [](int, const char*, const char*, void*, size_t) -> ssize_t {
    errno = ENOTSUP;
    return -1;
  };
  calls.set = [](const char*, const char*, const void*, size_t, int) {
    errno = ENOTSUP;
    return -1;
  };
  struct Case {
    std::string_view name;
    uint32_t set, reads;
  } cases[] = {
      {"T:\\Docs\\README.TXT", 0x01, 0x21},
      {"T:\\Docs\\README.TXT", 0x80, 0x20},
      {"T:\\Docs\\README.TXT", 0x06, 0x20},  // hidden and system are not kept
      {"T:\\Docs", 0x01, 0x10},
      {"T:\\Docs\\.hidden", 0x80, 0x22},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call("kernel32", "SetFileAttributesA", {Text(c.name), c.set}), 1u) << c.name;
    EXPECT_EQ(Attributes(c.name), c.reads) << c.name << " set " << c.set;
  }
  calls = host;
}

TEST_F(Entries, CopyFile) {
  EXPECT_EQ(Call("kernel32", "CopyFileA", {Text("T:\\Docs\\readme.txt"), Text("T:\\copy.txt"), 1}),
            1u);
  EXPECT_EQ(HostText("copy.txt"), "readme");
  Expect("CopyFileA", {Text("T:\\Docs\\Long Report 2021.txt"), Text("T:\\copy.txt"), 1}, 0,
         ERROR_FILE_EXISTS, "fail if it exists");
  EXPECT_EQ(Call("kernel32", "CopyFileA",
                 {Text("T:\\Docs\\Long Report 2021.txt"), Text("T:\\copy.txt"), 0}),
            1u);
  EXPECT_EQ(HostText("copy.txt"), "long");
  EXPECT_EQ(Call("kernel32", "CopyFileA", {Text("T:\\locked.txt"), Text("T:\\locked2.txt"), 1}),
            1u);
  EXPECT_EQ(Attributes("T:\\locked2.txt"), 0x21u) << "read-only comes along";
  Expect("CopyFileA", {Text("T:\\copy.txt"), Text("T:\\locked.txt"), 0}, 0, ERROR_ACCESS_DENIED,
         "onto a read-only file");
  Expect("CopyFileA", {Text("T:\\copy.txt"), Text("T:\\COPY.TXT"), 0}, 0, ERROR_SHARING_VIOLATION,
         "onto itself");
  EXPECT_EQ(HostText("copy.txt"), "long");
  Expect("CopyFileA", {Text("T:\\Docs"), Text("T:\\d2"), 0}, 0, ERROR_ACCESS_DENIED, "a folder");
  Expect("CopyFileA", {Text("T:\\gone"), Text("T:\\d2"), 0}, 0, ERROR_FILE_NOT_FOUND, "missing");
  Expect("CopyFileA", {Text("T:\\copy.txt"), Text("T:\\no\\d2"), 0}, 0, ERROR_PATH_NOT_FOUND,
         "into a missing folder");
}

TEST_F(Entries, MoveFile) {
  EXPECT_EQ(Call("kernel32", "MoveFileA", {Text("T:\\Docs\\README.TXT"), Text("T:\\moved.txt")}),
            1u);
  EXPECT_FALSE(HostExists("Docs/README.TXT"));
  EXPECT_EQ(HostText("moved.txt"), "readme");
  Expect("MoveFileA", {Text("T:\\moved.txt"), Text("T:\\locked.txt")}, 0, ERROR_ALREADY_EXISTS,
         "onto another entry");
  EXPECT_EQ(Call("kernel32", "MoveFileA", {Text("T:\\moved.txt"), Text("T:\\MOVED.TXT")}), 1u);
  EXPECT_TRUE(HostExists("MOVED.TXT")) << "a change of letter case renames";
  EXPECT_FALSE(HostExists("moved.txt"));
  EXPECT_EQ(Call("kernel32", "MoveFileA", {Text("T:\\Docs\\Sub Folder"), Text("T:\\Top")}), 1u);
  EXPECT_EQ(Attributes("T:\\Top"), 0x10u) << "folders move too";
  Expect("MoveFileA", {Text("T:\\gone"), Text("T:\\x")}, 0, ERROR_FILE_NOT_FOUND, "missing");
}

TEST_F(Entries, MoveFileAcrossDevices) {
  struct stat shm, tmp;
  if (stat("/dev/shm", &shm) != 0 || stat(temp.root().c_str(), &tmp) != 0 ||
      shm.st_dev == tmp.st_dev) {
    GTEST_SKIP() << "no second device at /dev/shm";
  }
  const test_support::TempFolder other("move", "/dev/shm");
  const std::string dos = "C:" + other.root();  // C: is the host root
  EXPECT_EQ(Call("kernel32", "MoveFileA", {Text("T:\\Docs\\README.TXT"), Text(dos + "/r.txt")}),
            1u);
  EXPECT_FALSE(HostExists("Docs/README.TXT"));
  std::ifstream moved(other.Host("r.txt"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(moved), {}), "readme");
  Expect("MoveFileA", {Text("T:\\Docs\\Sub Folder"), Text(dos + "/f")}, 0, ERROR_NOT_SAME_DEVICE,
         "a folder stays on its device");
}

// Source: Microsoft's MoveFile page ("A new directory must be on the same drive"): drives, not
// host devices; T: and R: share one here.
TEST_F(Entries, AFolderMovesOnlyWithinItsDrive) {
  Expect("MoveFileA", {Text("T:\\Docs\\Sub Folder"), Text("R:\\f")}, 0, ERROR_NOT_SAME_DEVICE,
         "a folder to another drive");
  EXPECT_TRUE(HostExists("Docs/Sub Folder"));
  EXPECT_EQ(Call("kernel32", "MoveFileA", {Text("T:\\Docs\\README.TXT"), Text("R:\\r.txt")}), 1u)
      << "a file moves across drives";
  EXPECT_TRUE(HostExists("cdrom/r.txt"));
}

TEST_F(Entries, DeleteFileAndFolders) {
  Expect("DeleteFileA", {Text("T:\\locked.txt")}, 0, ERROR_ACCESS_DENIED, "read-only");
  EXPECT_TRUE(HostExists("locked.txt"));
  Expect("DeleteFileA", {Text("T:\\Docs")}, 0, ERROR_ACCESS_DENIED, "a folder");
  Expect("DeleteFileA", {Text("T:\\gone")}, 0, ERROR_FILE_NOT_FOUND, "missing");
  EXPECT_EQ(Call("kernel32", "DeleteFileA", {Text("T:\\docs\\readme.txt")}), 1u);
  EXPECT_FALSE(HostExists("Docs/README.TXT"));

  EXPECT_EQ(Call("kernel32", "CreateDirectoryA", {Text("T:\\New Folder"), 0}), 1u);
  EXPECT_EQ(Attributes("T:\\New Folder"), 0x10u);
  Expect("CreateDirectoryA", {Text("T:\\new folder"), 0}, 0, ERROR_ALREADY_EXISTS, "twice");
  Expect("CreateDirectoryA", {Text("T:\\a\\b"), 0}, 0, ERROR_PATH_NOT_FOUND, "no parent");
  Expect("CreateDirectoryA", {Text("T:\\c"), AtEnd(4)}, 0, ERROR_NOACCESS, "bad attributes");

  Expect("RemoveDirectoryA", {Text("T:\\Docs")}, 0, ERROR_DIR_NOT_EMPTY, "not empty");
  Expect("RemoveDirectoryA", {Text("T:\\locked.txt")}, 0, ERROR_DIRECTORY, "a file");
  ASSERT_EQ(Call("kernel32", "SetCurrentDirectoryA", {Text("T:\\New Folder")}), 1u);
  Expect("RemoveDirectoryA", {Text("T:\\New Folder")}, 0, ERROR_SHARING_VIOLATION,
         "the current directory");
  ASSERT_EQ(Call("kernel32", "SetCurrentDirectoryA", {Text("T:\\")}), 1u);
  EXPECT_EQ(Call("kernel32", "RemoveDirectoryA", {Text("T:\\NEWFOL~1")}), 1u);
  EXPECT_FALSE(HostExists("New Folder"));
}

// A null name is the empty one: it names no path. Source: the public conformance cases of
// each function with NULL and "" (DeleteFileA, CreateFileA, CreateDirectoryA, FindFirstFileA,
// SearchPathA, CreateProcessA).
TEST_F(Entries, NullAndEmptyNames) {
  constexpr uint32_t kFailed = platform::INVALID_HANDLE_VALUE;
  const uint32_t empty = Text(""), buffer = Buffer(260);
  const uint32_t data = Buffer(sizeof(WIN32_FIND_DATA));
  struct Case {
    const char* what;
    std::string_view name;
    std::vector<uint32_t> args;
    uint32_t result, error;
  } cases[] = {
      {"DeleteFileA(NULL)", "DeleteFileA", {0}, 0, ERROR_PATH_NOT_FOUND},
      {"DeleteFileA(\"\")", "DeleteFileA", {empty}, 0, ERROR_PATH_NOT_FOUND},
      {"CreateFileA(NULL)",
       "CreateFileA",
       {0, 0x80000000, 0, 0, 3, 0, 0},
       kFailed,
       ERROR_PATH_NOT_FOUND},
      {"CreateFileA(\"\")",
       "CreateFileA",
       {empty, 0x80000000, 0, 0, 3, 0, 0},
       kFailed,
       ERROR_PATH_NOT_FOUND},
      {"CreateDirectoryA(NULL)", "CreateDirectoryA", {0, 0}, 0, ERROR_PATH_NOT_FOUND},
      {"CreateDirectoryA(\"\")", "CreateDirectoryA", {empty, 0}, 0, ERROR_PATH_NOT_FOUND},
      {"RemoveDirectoryA(NULL)", "RemoveDirectoryA", {0}, 0, ERROR_PATH_NOT_FOUND},
      {"GetFileAttributesA(NULL)",
       "GetFileAttributesA",
       {0},
       platform::INVALID_FILE_ATTRIBUTES,
       ERROR_PATH_NOT_FOUND},
      {"SetFileAttributesA(NULL)", "SetFileAttributesA", {0, 0x80}, 0, ERROR_PATH_NOT_FOUND},
      {"CopyFileA(NULL, x)", "CopyFileA", {0, Text("T:\\x"), 0}, 0, ERROR_PATH_NOT_FOUND},
      {"MoveFileA(x, NULL)", "MoveFileA", {Text("T:\\locked.txt"), 0}, 0, ERROR_PATH_NOT_FOUND},
      {"FindFirstFileA(NULL)", "FindFirstFileA", {0, data}, kFailed, ERROR_PATH_NOT_FOUND},
      {"SearchPathA(NULL, NULL)",
       "SearchPathA",
       {0, 0, 0, 260, buffer, 0},
       0,
       ERROR_INVALID_PARAMETER},
      {"SearchPathA(NULL, \"\")",
       "SearchPathA",
       {0, empty, 0, 260, buffer, 0},
       0,
       ERROR_INVALID_PARAMETER},
      {"CreateProcessA(\"\", NULL)",
       "CreateProcessA",
       {empty, 0, 0, 0, 0, 0, 0, 0, Record(std::array<uint32_t, 17>{68}), Buffer(16)},
       0,
       ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) Expect(c.name, c.args, c.result, c.error, c.what);
  EXPECT_TRUE(HostExists("locked.txt"));
}

}  // namespace
}  // namespace machine::win32
