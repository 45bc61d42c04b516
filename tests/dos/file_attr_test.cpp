#include <sys/stat.h>

#include <string>

#include "dos_fixture.h"
#include "platform/fault.h"

namespace dos_test {
namespace {

class GetFileAttrTest : public DosTest {
 protected:
  void SetUp() override {
    driveD.File("README.TXT", "hello");
    driveD.File("Long File Name.text");
    driveD.File(".hidden");
    chmod(driveD.File("readonly.txt").c_str(), 0444);
    driveD.File("SUB/A.C");
    chmod(driveD.Folder("RODIR").c_str(), 0555);
  }
};

TEST_F(GetFileAttrTest, AttributeWordAndSearchStatus) {
  struct Case {
    const char* name;
    uint16_t attr;
    uint16_t status;
  };
  const Case cases[] = {
      {"D:\\README.TXT", 0x20, 0}, {"readme.txt", 0x20, 0},  // relative to D:\, case ignored
      {"D:\\SUB", 0x10, 0},        {"D:\\SUB\\A.C", 0x20, 0},
      {"D:\\RODIR", 0x11, 0},      {"D:\\readonly.txt", 0x21, 0},
      {"D:\\.hidden", 0x22, 0},    {"D:\\Long File Name.text", 0x20, 0},
      {"D:\\NOPE.TXT", 0, 2},      {"D:\\NOPE\\A.C", 0, 3},
      {"Q:\\A.C", 0, 3},  // no such drive
  };
  for (const Case& c : cases) {
    dos.SearchStatus = 0xFFFF;
    EXPECT_EQ(Attr(c.name), c.attr) << c.name;
    EXPECT_EQ(dos.SearchStatus, c.status) << c.name;
  }
}

TEST_F(GetFileAttrTest, ShortNameOfALongEntryFindsIt) {
  const platform::FarPtr rec = NewRecord();
  dos.FindFirst16(Text("D:\\LONG*.*"), 0, rec);
  ASSERT_EQ(dos.SearchStatus, 0);
  const std::string alias = Record(rec).Name;
  EXPECT_NE(alias, "Long File Name.text");
  EXPECT_EQ(Attr("D:\\" + alias), 0x20) << alias;
  EXPECT_EQ(dos.SearchStatus, 0);
}

TEST_F(GetFileAttrTest, OnlyTheFirst79CharactersCount) {
  // 79 characters naming D:\SUB\A.C (repeated separators collapse), then one more.
  const std::string name = "D:\\SUB" + std::string(70, '\\') + "A.C";
  ASSERT_EQ(name.size(), 79u);
  EXPECT_EQ(Attr(name + "X"), 0x20);
  EXPECT_EQ(dos.SearchStatus, 0);
  // The 80th character lies at the segment's end with no zero after it: never read.
  EXPECT_EQ(dos.GetFileAttr16(Text(name + "X", false)), 0x20);
  EXPECT_EQ(Attr(name.substr(0, 78) + "X"), 0);  // the cut falls inside the name
  EXPECT_EQ(dos.SearchStatus, 2);
}

TEST_F(GetFileAttrTest, UnterminatedShortNameIsAFaultOfTheTask) {
  EXPECT_THROW(dos.GetFileAttr16(Text("D:\\A", false)), platform::MachineFault);
  EXPECT_THROW(dos.GetFileAttr16(platform::FarPtr()), platform::MachineFault);
}

}  // namespace
}  // namespace dos_test
