// The operations with a 32-bit and a 16-bit way, each run on the same fixture on every system.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "platform/dos_records.h"
#include "platform/win32_records.h"
#include "tests/win32api/api_rig.h"

namespace win32api_test {
namespace {

using machine::System;
using platform::FarPtr;

// "0123456789012..." of `n` characters, so that a cut shows where it was made.
std::string Digits(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}

RigOptions WithFixtureVariables(RigOptions options) {
  options.variables = {{"REDA_VALUE", "hello"},
                       {"REDA_EMPTY", ""},
                       {"REDA_259", Digits(259)},
                       {"REDA_260", Digits(260)},
                       {"REDA_LONG", Digits(5000)}};
  return options;
}

// C:\ holds file.txt, the folders plain, readonly (no write permission), .hidden (a dot-name),
// "Long Folder Name" and sub\x.txt; the task heap and stack must be back where start-up left
// them at the end of every test.
class FixtureTest {
 protected:
  explicit FixtureTest(const RigOptions& options) : rig_(WithFixtureVariables(options)) {
    rig_.c.File("file.txt", "text");
    rig_.c.Folder("plain");
    chmod(rig_.c.Folder("readonly").c_str(), 0555);
    rig_.c.Folder(".hidden");
    rig_.c.File("Long Folder Name/inner.txt");
    rig_.c.File("sub/x.txt");
    rig_.Start();
    heapAfterStart_ = rig_.HeapBlocks();
    spAfterStart_ = rig_.m.cpu().SP();
  }
  void CheckBalance() {
    EXPECT_EQ(rig_.HeapBlocks(), heapAfterStart_) << "a heap block was not given back";
    EXPECT_EQ(rig_.m.cpu().SP(), spAfterStart_) << "a stack frame was not given back";
    EXPECT_TRUE(rig_.dialogs.asked.empty()) << "an operation asked Call32's question";
  }

  Rig rig_;
  win32api::Api& api_ = rig_.api;

 private:
  uint32_t heapAfterStart_ = 0;
  uint16_t spAfterStart_ = 0;
};

std::string NameOf(System system) {
  return std::string(machine::ProfileOf(system).name);
}

class TwoWaysTest : public FixtureTest, public testing::TestWithParam<System> {
 protected:
  TwoWaysTest() : FixtureTest(On(GetParam())) {}
  void SetUp() override { ASSERT_EQ(api_.Win32Available, GetParam() != System::Win31); }
  void TearDown() override { CheckBalance(); }
};

TEST_P(TwoWaysTest, GetEnvStringGivesTheValueCutTo255) {
  const struct {
    const char* name;
    std::string value;
  } cases[] = {
      {"REDA_VALUE", "hello"},    {"reda_Value", "hello"},  // names differ in case only
      {"REDA_UNSET", ""},         {"REDA_EMPTY", ""},
      {"REDA_259", Digits(255)},  // fits the 260 characters offered
      {"REDA_260", Digits(255)},  // does not: asked again with room for it
      {"REDA_LONG", Digits(255)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(api_.GetEnvString(platform::ShortString(c.name)).Str(), c.value) << c.name;
}

TEST_P(TwoWaysTest, GetEnvStringOfTheEmptyNameCallsNothing) {
  EXPECT_EQ(api_.GetEnvString(platform::ShortString()).Str(), "");
  EXPECT_FALSE(rig_.Called("GetEnvironmentVariableA"));
  EXPECT_EQ(rig_.dos.getEnvCalls, 0u);
}

TEST_P(TwoWaysTest, ExistenceTestsSeeDirectoriesWhateverTheirOtherAttributes) {
  const struct {
    const char* name;
    bool isDirectory, exists;
  } cases[] = {
      {"plain", true, true},
      {"readonly", true, true},
      {"C:\\readonly", true, true},
      {".hidden", true, true},
      {"Long Folder Name", true, true},
      {"file.txt", false, true},
      {"sub\\x.txt", false, true},
      {"missing", false, false},
      {"missing\\deeper", false, false},
  };
  for (const auto& c : cases) {
    const FarPtr name = rig_.Text(c.name);
    EXPECT_EQ(api_.DirectoryExists(name), c.isDirectory) << c.name;
    EXPECT_EQ(api_.FileExists(name), c.exists) << c.name;
  }
  // The fixture's folders really carry more than the directory bit.
  const uint32_t readOnly = api_.Win32Available ? api_.GetFileAttributes32(rig_.Text("readonly"))
                                                : rig_.dos.GetFileAttr16(rig_.Text("readonly"));
  EXPECT_EQ(readOnly, platform::FILE_ATTRIBUTE_DIRECTORY | platform::FILE_ATTRIBUTE_READONLY);
}

INSTANTIATE_TEST_SUITE_P(Systems, TwoWaysTest,
                         testing::Values(System::Win31, System::Win95, System::Win98, System::WinMe,
                                         System::Nt4),
                         [](const testing::TestParamInfo<System>& info) {
                           return NameOf(info.param);
                         });

TEST(SixteenBitWay, ExistenceTestsRefuseVolumeLabelsAndFailedQueries) {
  Rig rig(On(System::Win31));
  rig.Start();
  rig.dos.Script("LABEL", {platform::faVolumeID, 0});
  rig.dos.Script("LABELDIR", {platform::faVolumeID | platform::faDirectory, 0});
  rig.dos.Script("FAILED", {platform::faDirectory, 3});
  for (const char* name : {"LABEL", "LABELDIR", "FAILED"}) {
    EXPECT_FALSE(rig.api.FileExists(rig.Text(name))) << name;
    EXPECT_FALSE(rig.api.DirectoryExists(rig.Text(name))) << name;
  }
}

TEST(IsUncPath, NeedsTwoBackslashesAndAnotherFromTheFourthCharacter) {
  Rig rig(On(System::Win31));
  const struct {
    const char* name;
    bool unc;
  } cases[] = {
      {"\\\\a\\b", true},
      {"\\\\ab", false},
      {"\\\\abc", false},
      {"\\\\\\ab", false},  // its only further backslash is the third character
      {"\\\\\\a\\", true},  // the fifth character counts
      {"\\\\server\\share", true},
      {"\\\\\\\\", false},  // four characters
      {"\\\\\\\\\\", true},
      {"\\a\\\\b", false},
      {"C:\\dir\\file", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(rig.api.IsUncPath(rig.Text(c.name)), c.unc) << c.name;
}

// The path forms choose by their own binding, not by the bridge as a whole.
struct PathCase {
  const char* label;
  System system;
  std::set<std::string> missing;
  bool ownBinding;
  friend void PrintTo(const PathCase& c, std::ostream* out) { *out << c.label; }
};

class PathFormsTest : public FixtureTest, public testing::TestWithParam<PathCase> {
 protected:
  PathFormsTest() : FixtureTest(On(GetParam().system, GetParam().missing)) {}
  void SetUp() override {
    ASSERT_EQ(api_.ProcIds[win32api::row::GetFullPathName] >= 0, GetParam().ownBinding);
    ASSERT_EQ(api_.ProcIds[win32api::row::GetShortPathName] >= 0, GetParam().ownBinding);
  }
  void TearDown() override { CheckBalance(); }
  // The DOS expansion of `name`, asked directly.
  std::string Expanded(const char* name) {
    const FarPtr dest = rig_.Buffer(80);
    rig_.dos.ExpandPath16(dest, rig_.Text(name));
    return rig_.Read(dest);
  }
};

TEST_P(PathFormsTest, FullPathName) {
  const FarPtr buffer = rig_.Buffer(platform::MAX_PATH);
  if (GetParam().ownBinding) {
    EXPECT_EQ(api_.FullPathName(rig_.Text("sub\\x.txt"), platform::MAX_PATH, buffer), 12);
    EXPECT_EQ(rig_.Read(buffer), "C:\\sub\\x.txt");
    // A buffer too small: the count the function gives, its zero included.
    EXPECT_EQ(api_.FullPathName(rig_.Text("sub\\x.txt"), 5, buffer), 13);
    return;
  }
  // Without its binding the buffer length is not consulted.
  EXPECT_EQ(api_.FullPathName(rig_.Text("sub\\x.txt"), 0, buffer), 12);
  EXPECT_EQ(rig_.Read(buffer), "C:\\SUB\\X.TXT");

  const FarPtr unc = rig_.Text("\\\\server\\share\\dir\\file");
  EXPECT_EQ(api_.FullPathName(unc, 0, buffer), 23);
  EXPECT_EQ(rig_.Read(buffer), "\\\\server\\share\\DIR\\FILE");
  EXPECT_EQ(rig_.Read(unc), "\\\\server\\share\\dir\\file");

  // No fourth backslash: the whole name is expanded as DOS would.
  const std::string whole = Expanded("\\\\server\\share");
  EXPECT_EQ(api_.FullPathName(rig_.Text("\\\\server\\share"), 0, buffer),
            static_cast<int32_t>(whole.size()));
  EXPECT_EQ(rig_.Read(buffer), whole);

  // Three leading backslashes: the third is the share's start.
  EXPECT_EQ(api_.FullPathName(rig_.Text("\\\\\\a\\b"), 0, buffer), 6);
  EXPECT_EQ(rig_.Read(buffer), "\\\\\\a\\B");
}

TEST_P(PathFormsTest, GetShortPathName32) {
  if (GetParam().ownBinding) {
    const FarPtr buffer = rig_.Buffer(platform::MAX_PATH);
    EXPECT_EQ(api_.GetShortPathName32(rig_.Text("C:\\Long Folder Name\\inner.txt"), buffer,
                                      platform::MAX_PATH),
              21);
    EXPECT_EQ(rig_.Read(buffer), "C:\\LONGFO~1\\inner.txt");
    EXPECT_EQ(api_.GetShortPathName32(rig_.Text("C:\\missing"), buffer, platform::MAX_PATH), 0);
    return;
  }
  // The long path copied, cut to the low 16 bits of the size; the result its full length.
  const struct {
    uint32_t size;
    const char* copy;
  } cases[] = {{3, "abc"}, {0x10003, "abc"}, {6, "abcdef"}, {10, "abcdef"}, {0, ""}};
  for (const auto& c : cases) {
    const FarPtr buffer = rig_.Buffer(16, 'x');
    EXPECT_EQ(api_.GetShortPathName32(rig_.Text("abcdef"), buffer, c.size), 6) << c.size;
    EXPECT_EQ(rig_.Read(buffer), c.copy) << c.size;
    EXPECT_EQ(rig_.m.memory().Load<char>(buffer + static_cast<uint32_t>(strlen(c.copy)) + 1), 'x')
        << "written past the terminating zero, size " << c.size;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bindings, PathFormsTest,
    testing::Values(PathCase{"Win98", System::Win98, {}, true},
                    PathCase{"Nt4", System::Nt4, {}, true},
                    PathCase{"Win98OtherRowFails", System::Win98, {"gdi32!PolyBezier"}, true},
                    PathCase{"Win31", System::Win31, {}, false},
                    PathCase{"Win95OwnRowsFail",
                             System::Win95,
                             {"kernel32!GetFullPathNameA", "kernel32!GetShortPathNameA"},
                             false}),
    [](const testing::TestParamInfo<PathCase>& info) { return info.param.label; });

}  // namespace
}  // namespace win32api_test
