#include <string>

#include "dos_fixture.h"

namespace dos_test {
namespace {

class CurrentDirTest : public DosTest {
 protected:
  void SetUp() override {
    driveD.Folder("SUB/INNER");
    driveD.Folder("Long Folder");
    driveD.File("README.TXT");
    driveE.Folder("DEEP");
  }
};

TEST_F(CurrentDirTest, GetCurrentDirNamesDriveAndDirectory) {
  ASSERT_EQ(ChangeDir("D:\\SUB\\INNER"), 0);
  struct Case {
    uint8_t drive, capacity;
    const char* dir;
  };
  const Case cases[] = {
      {0, 255, "D:\\SUB\\INNER"},
      {4, 255, "D:\\SUB\\INNER"},
      {5, 255, "E:\\"},
      {4, 6, "D:\\SUB"},  // cut to the capacity
      {4, 0, ""},
      {17, 255, "Q:\\"},  // no such drive: its letter, colon and backslash
      {3, 2, "C:"},       // C: was removed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CurrentDir(c.drive, c.capacity), c.dir) << int(c.drive) << " " << int(c.capacity);
  }
}

TEST_F(CurrentDirTest, ChangeDirOutcomes) {
  struct Case {
    const char* path;
    uint16_t error;
    const char* current;  // GetCurrentDir16 of the current drive afterwards
  };
  const Case cases[] = {
      {"SUB", 0, "D:\\SUB"},      {"inner", 0, "D:\\SUB\\INNER"},
      {"..\\..", 0, "D:\\"},      {"\\sub\\inner\\..", 0, "D:\\SUB"},
      {"D:\\NOPE", 3, "D:\\SUB"}, {"D:\\README.TXT", 3, "D:\\SUB"},  // a file is no directory
      {"Q:\\", 15, "D:\\SUB"},    {"E:\\DEEP", 0, "E:\\DEEP"},  // another drive becomes current
      {"D:\\", 0, "D:\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChangeDir(c.path), c.error) << c.path;
    EXPECT_EQ(CurrentDir(0), c.current) << c.path;
  }
  // Each drive kept its own directory.
  EXPECT_EQ(CurrentDir(5), "E:\\DEEP");
}

TEST_F(CurrentDirTest, LastIoErrorIsClearedByReading) {
  dos.ChangeDir16(Short("Q:\\"));
  EXPECT_EQ(dos.LastIoError16(), 15);
  EXPECT_EQ(dos.LastIoError16(), 0);
  dos.ChangeDir16(Short("NOPE"));
  dos.ChangeDir16(Short("SUB"));  // a success replaces the earlier error
  EXPECT_EQ(dos.LastIoError16(), 0);
  EXPECT_EQ(CurrentDir(0), "D:\\SUB");
}

TEST_F(CurrentDirTest, LongFolderIsCurrentUnderItsShortName) {
  ASSERT_EQ(ChangeDir("Long Folder"), 0);
  const std::string dos = CurrentDir(0);
  EXPECT_EQ(dos.rfind("D:\\", 0), 0u) << dos;
  EXPECT_LE(dos.size(), 3u + 12u) << dos;
  EXPECT_EQ(dos.find_first_of(" abcdefghijklmnopqrstuvwxyz"), std::string::npos) << dos;
  ASSERT_EQ(ChangeDir("\\"), 0);
  EXPECT_EQ(ChangeDir(dos), 0);  // the short form leads back to it
  EXPECT_EQ(CurrentDir(0), dos);
}

TEST_F(CurrentDirTest, ChangeDirUsesTheFirst127Characters) {
  // 127 characters naming D:\SUB (repeated separators collapse); one more would name D:\SUBX.
  const std::string path = "D:" + std::string(122, '\\') + "SUB";
  ASSERT_EQ(path.size(), 127u);
  EXPECT_EQ(ChangeDir(path + "X"), 0);
  EXPECT_EQ(CurrentDir(0), "D:\\SUB");
}

}  // namespace
}  // namespace dos_test
