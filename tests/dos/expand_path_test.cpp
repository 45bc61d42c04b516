#include <string>

#include "dos_fixture.h"
#include "platform/fault.h"

namespace dos_test {
namespace {

class ExpandPathTest : public DosTest {
 protected:
  void SetUp() override {
    driveD.Folder("SUB");
    driveD.Folder("Long Folder");
    driveE.Folder("DEEP");
    ASSERT_EQ(ChangeDir("E:\\DEEP"), 0);
    ASSERT_EQ(ChangeDir("D:\\SUB"), 0);  // D: current again; E: stays in DEEP
  }
  // Into a destination of exactly 80 bytes, the most the service writes.
  std::string Expand(std::string_view name) {
    const platform::FarPtr dest = space.AllocateSegment(80, platform::SegmentKind::Data);
    dos.ExpandPath16(dest, Text(name));
    return mem().ReadString(dest);
  }
};

TEST_F(ExpandPathTest, ResolvesAgainstTheDrivesCurrentDirectories) {
  struct Case {
    const char* name;
    const char* expanded;
  };
  const Case cases[] = {
      {"a.c", "D:\\SUB\\A.C"},
      {".", "D:\\SUB"},
      {"..", "D:\\"},
      {"..\\x.txt", "D:\\X.TXT"},
      {"..\\..\\..\\x", "D:\\X"},  // never above the root
      {".\\.\\b", "D:\\SUB\\B"},
      {"\\x", "D:\\X"},
      {"e:y", "E:\\DEEP\\Y"},
      {"E:\\DEEP\\..\\z", "E:\\Z"},
      {"d:/sub/f", "D:\\SUB\\F"},
      {"longfilename.text", "D:\\SUB\\LONGFILE.TEX"},
      {"nope\\x", "D:\\SUB\\NOPE\\X"},  // textual: nothing needs to exist
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.name), c.expanded) << c.name;
}

TEST_F(ExpandPathTest, CurrentDirectoryEntersInItsDosForm) {
  ASSERT_EQ(ChangeDir("D:\\Long Folder"), 0);
  const std::string cur = CurrentDir(0);
  ASSERT_NE(cur, "D:\\Long Folder");
  EXPECT_EQ(Expand("x.txt"), cur + "\\X.TXT");
}

TEST_F(ExpandPathTest, ResultIsCutTo79Characters) {
  std::string name = "D:";
  for (int i = 0; i < 9; ++i) name += "\\ABCDEFGH";
  ASSERT_EQ(name.size(), 83u);
  EXPECT_EQ(Expand(name), name.substr(0, 79));
}

TEST_F(ExpandPathTest, DestinationTooSmallIsAFaultOfTheTask) {
  const platform::FarPtr dest = space.AllocateSegment(8, platform::SegmentKind::Data);
  EXPECT_THROW(dos.ExpandPath16(dest, Text("a.c")), platform::MachineFault);
}

}  // namespace
}  // namespace dos_test
