/*
 * Checks the conversion between short and long path names, and the current drive and directory,
 * with the bridge and without it. SetUp builds folders whose long names have DOS aliases, and Way
 * picks the expected text for the system being played. LongFileName answers a failure with the
 * path it was given, whereas LongPathName fills a caller's buffer and answers with empty text and
 * length 0. The last suite replaces single kernel32 functions to force answers that the folders
 * alone would not give.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/win32/kernel32/kernel32.h"
#include "tests/paths/paths_fixture.h"

namespace paths_test {
namespace {

using machine::System;
using platform::ShortString;

class PathNamesTest : public PathsTest {
 protected:
  // The names are chosen for their aliases, which the tests use as input: Program Files becomes
  // PROGRA~1, Other Folder OTHERF~1 and Shared Docs SHARED~1.
  void SetUp() override {
    c_.File("Program Files/Common Files/DEEP.TXT", "deep");
    c_.File("A Long File Name.txt");
    d_.Folder("Other Folder/Inner");
    share_.Folder("Shared Docs");
    PathsTest::SetUp();
  }

  std::string LongFileName(std::string_view path) {
    return names_->LongFileName(ShortString(path)).Str();
  }
  // LongPathName into a fresh destination of maxLen + 1 bytes: its text and the length given.
  std::pair<std::string, uint32_t> LongPathName(std::string_view source, uint32_t maxLen = 260) {
    const platform::FarPtr dest = Buffer(maxLen + 1, "stale");
    const uint32_t n = names_->LongPathName(Buffer(512, source), maxLen, dest);
    return {Read(dest), n};
  }
  std::string Way(std::string_view withBridge, std::string_view without) const {
    return std::string(WithBridge() ? withBridge : without);
  }
};

TEST_P(PathNamesTest, CurrentDriveIsLetterAndColonAlsoDeepDown) {
  EXPECT_EQ(names_->CurrentDrive(), "C:");
  ASSERT_EQ(ChangeDir("D:\\OTHERF~1\\INNER"), 0);
  EXPECT_EQ(names_->CurrentDrive(), "D:");
}

TEST_P(PathNamesTest, CurrentDirectoryAtTheRootAndInShortNamedFolders) {
  EXPECT_EQ(names_->CurrentDirectory(), "C:\\");
  ASSERT_EQ(ChangeDir("C:\\PROGRA~1\\COMMON~1"), 0);
  EXPECT_EQ(names_->CurrentDirectory(),
            Way("C:\\Program Files\\Common Files", "C:\\PROGRA~1\\COMMON~1"));
  EXPECT_EQ(DosCurrentDir(0), "C:\\PROGRA~1\\COMMON~1");  // the detours put it back
}

TEST_P(PathNamesTest, ShortFileName) {
  struct Case {
    const char* path;
    const char* withBridge;
  };
  for (const Case& c : {
           Case{"C:\\Program Files\\Common Files\\DEEP.TXT", "C:\\PROGRA~1\\COMMON~1\\DEEP.TXT"},
           Case{"C:\\A Long File Name.txt", "C:\\ALONGF~1.TXT"},
           Case{"C:\\No Such Folder\\x", "C:\\No Such Folder\\x"},
       }) {
    EXPECT_EQ(names_->ShortFileName(ShortString(c.path)), Way(c.withBridge, c.path)) << c.path;
  }
}

TEST_P(PathNamesTest, LongFileName) {
  struct Case {
    const char* path;
    const char* withBridge;
    const char* without;
  };
  // A trailing backslash goes, except at a drive root, and a relative path is resolved against the
  // current directory, here the root of C:.
  for (const Case& c : {
           Case{"C:\\", "C:\\", "C:\\"},
           Case{"D:\\", "D:\\", "D:\\"},
           Case{"C:\\PROGRA~1", "C:\\Program Files", "C:\\PROGRA~1"},
           Case{"C:\\PROGRA~1\\", "C:\\Program Files", "C:\\PROGRA~1"},
           Case{"PROGRA~1", "C:\\Program Files", "C:\\PROGRA~1"},  // relative
           Case{"C:\\PROGRA~1\\COMMON~1\\DEEP.TXT", "C:\\Program Files\\Common Files\\DEEP.TXT",
                "C:\\PROGRA~1\\COMMON~1\\DEEP.TXT"},
           Case{"C:\\ALONGF~1.TXT", "C:\\A Long File Name.txt", "C:\\ALONGF~1.TXT"},
           Case{"\\\\SERVER\\SHARE\\SHARED~1", "\\\\SERVER\\SHARE\\Shared Docs",
                "\\\\SERVER\\SHARE\\SHARED~1"},
           // Failures give the path unchanged.
           Case{"C:\\NOSUCH\\FILE.TXT", "C:\\NOSUCH\\FILE.TXT", "C:\\NOSUCH\\FILE.TXT"},
           Case{"C:\\PROGRA~1\\*.*", "C:\\PROGRA~1\\*.*", "C:\\PROGRA~1\\*.*"},
           Case{"C:\\PROGRA~1\\COMMON~1\\D*", "C:\\PROGRA~1\\COMMON~1\\D*",
                "C:\\PROGRA~1\\COMMON~1\\D*"},
           Case{"\\\\SERVER\\SHARE", "\\\\SERVER\\SHARE", "\\\\SERVER\\SHARE"},
       }) {
    EXPECT_EQ(LongFileName(c.path), Way(c.withBridge, c.without)) << c.path;
    // Checked after each case, because a lookup that moved the current directory would also change
    // what the relative case resolves to.
    EXPECT_EQ(DosCurrentDir(0), "C:\\") << c.path;
  }
}

TEST_P(PathNamesTest, LongFileNameRestoresTheVisitedDrivesDirectory) {
  ASSERT_EQ(ChangeDir("D:\\OTHERF~1"), 0);
  // Each drive keeps a directory of its own. C: is entered last to make it the current drive, so
  // the lookup below visits D: from outside.
  ASSERT_EQ(ChangeDir("C:\\PROGRA~1"), 0);
  EXPECT_EQ(LongFileName("D:\\OTHERF~1\\INNER"),
            Way("D:\\Other Folder\\Inner", "D:\\OTHERF~1\\INNER"));
  EXPECT_EQ(DosCurrentDir(0), "C:\\PROGRA~1");
  // DOS numbers the drives from 1 for A:, so 4 is D:, while 0 means the current drive.
  EXPECT_EQ(DosCurrentDir(4), "D:\\OTHERF~1");
}

INSTANTIATE_TEST_SUITE_P(Ways, PathNamesTest, ::testing::Values(System::Win98, System::Win31),
                         SystemName);

using LongPathNameTest = PathNamesTest;

TEST_P(LongPathNameTest, GivesLongNamesAndNeverEndsInABackslash) {
  struct Case {
    const char* source;
    const char* withBridge;
    const char* without;  // nullptr: the DOS services have no say on it
  };
  for (const Case& c : {
           Case{"C:\\PROGRA~1\\COMMON~1\\", "C:\\Program Files\\Common Files",
                "C:\\PROGRA~1\\COMMON~1"},
           Case{"C:\\PROGRA~1\\\\", "C:\\Program Files", "C:\\PROGRA~1"},
           Case{"C:\\Program Files\\", "C:\\Program Files", nullptr},
           Case{"C:\\", "C:", "C:"},
           Case{"\\\\SERVER\\SHARE\\SHARED~1", "\\\\SERVER\\SHARE\\Shared Docs", nullptr},
           // The share itself has no part after its root.
           Case{"\\\\SERVER\\SHARE", "", nullptr},
           Case{"C:\\NOSUCH", "", ""},
           Case{"C:\\PROGRA~1\\*", "", nullptr},
       }) {
    const char* expected = WithBridge() ? c.withBridge : c.without;
    if (expected == nullptr) continue;
    const auto [text, n] = LongPathName(c.source);
    EXPECT_EQ(text, expected) << c.source;
    EXPECT_EQ(n, text.size()) << c.source;
  }
}

TEST_P(LongPathNameTest, CutsToMaxLenBeforeTheBackslashIsDropped) {
  using Result = std::pair<std::string, uint32_t>;
  EXPECT_EQ(LongPathName("C:\\PROGRA~1\\COMMON~1", 10),
            Result(Way("C:\\Program", "C:\\PROGRA~"), 10));
  EXPECT_EQ(LongPathName("C:\\PROGRA~1\\COMMON~1", 3), Result("C:", 2));
}

// The alias shares the fixture class but is a suite of its own to gtest, so its tests need this
// line to run.
INSTANTIATE_TEST_SUITE_P(Ways, LongPathNameTest, ::testing::Values(System::Win98, System::Win31),
                         SystemName);

using PathNamesBridgeTest = PathNamesTest;

// kernel32 with one export's function replaced, for the life of the object.
class ReplacedExport {
 public:
  // Copies the export table, swaps the function of the entry called name and registers the copy
  // under the module's own name. A name that matches no entry leaves original_ null. The tests
  // create the object after SetUp, so the replacement has to reach an API layer that is already
  // started.
  ReplacedExport(machine::kernel16::Module32Table& modules, std::string_view name,
                 machine::win32::Function function)
      : modules_(modules) {
    const machine::win32::ModuleDef& kernel32 = machine::win32::Kernel32();
    exports_.assign(kernel32.exports.begin(), kernel32.exports.end());
    for (machine::win32::Export& e : exports_) {
      if (e.name != name) continue;
      original_ = e.function;
      e.function = function;
    }
    modules_.Register(machine::win32::ModuleDef{kernel32.name, exports_});
  }
  // Members are destroyed after the destructor body, so exports_ still exists until the genuine
  // table is registered again.
  ~ReplacedExport() { modules_.Register(machine::win32::Kernel32()); }
  machine::win32::Function original() const { return original_; }

 private:
  machine::kernel16::Module32Table& modules_;
  std::vector<machine::win32::Export> exports_;
  machine::win32::Function original_ = nullptr;
};

TEST_P(PathNamesBridgeTest, APartThatCannotBeSearchedGivesNoLongForm) {
  // As for a part that can no longer be read.
  const ReplacedExport findFails(
      m_.modules32(), "FindFirstFileA", [](machine::win32::Env& env, machine::win32::Args) {
        return env.Fail(machine::win32::ERROR_ACCESS_DENIED, platform::INVALID_HANDLE_VALUE);
      });
  EXPECT_EQ(LongPathName("C:\\PROGRA~1\\COMMON~1"), std::make_pair(std::string(), 0u));
  EXPECT_EQ(LongFileName("C:\\PROGRA~1\\COMMON~1"), "C:\\PROGRA~1\\COMMON~1");
}

// The replacement is a lambda without captures, so it has to reach the real function through a
// variable outside the test.
machine::win32::Function realGetFileAttributes = nullptr;

TEST_P(PathNamesBridgeTest, APatternNeverResolvesToItsFirstMatch) {
  // Some systems' GetFileAttributes answers for a pattern with its first match.
  const ReplacedExport attributesOfMatch(
      m_.modules32(), "GetFileAttributesA",
      [](machine::win32::Env& env, machine::win32::Args args) -> uint32_t {
        const std::optional<std::string> name = env.ReadString(machine::win32::Str{args[0]});
        // D* would match DEEP.TXT, so this answer claims that the pattern exists as a file. The
        // path methods must still treat it as a failure.
        if (name && name->find('*') != std::string::npos) return platform::FILE_ATTRIBUTE_ARCHIVE;
        return realGetFileAttributes(env, args);
      });
  // Set before the first lookup, because names without a star are passed on through this pointer.
  realGetFileAttributes = attributesOfMatch.original();
  EXPECT_EQ(LongPathName("C:\\PROGRA~1\\COMMON~1\\D*"), std::make_pair(std::string(), 0u));
  EXPECT_EQ(LongFileName("C:\\PROGRA~1\\COMMON~1\\D*"), "C:\\PROGRA~1\\COMMON~1\\D*");
}

TEST_P(PathNamesBridgeTest, CurrentDirectoryFallsBackToTheDosForm) {
  ASSERT_EQ(ChangeDir("C:\\PROGRA~1\\COMMON~1"), 0);
  // GetCurrentDirectoryA reports failure by returning 0. CurrentDirectory must then give the
  // directory as DOS has it, in short names.
  const ReplacedExport noDirectory(
      m_.modules32(), "GetCurrentDirectoryA",
      [](machine::win32::Env&, machine::win32::Args) -> uint32_t { return 0; });
  EXPECT_EQ(names_->CurrentDirectory(), "C:\\PROGRA~1\\COMMON~1");
}

INSTANTIATE_TEST_SUITE_P(Ways, PathNamesBridgeTest, ::testing::Values(System::Win98), SystemName);

}  // namespace
}  // namespace paths_test
