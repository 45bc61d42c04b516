#include <gtest/gtest.h>

#include "machine/hostfs/drive_map.h"
#include "machine/hostfs/mount_table.h"
#include "platform/win32_records.h"
#include "temp_tree.h"

namespace machine::hostfs {
namespace {

using test::TempTree;

constexpr const char* kTable =
    "/dev/vda1 / ext4 rw 0 0\n"
    "tmpfs /tmp tmpfs rw 0 0\n"
    "proc /proc proc rw 0 0\n"
    "/dev/sr0 /media/cd\\040rom iso9660 ro 0 0\n"
    "server:/export /mnt/nfs nfs4 rw 0 0\n"
    "//srv/share /mnt/smb cifs rw 0 0\n"
    "user@host: /mnt/ssh fuse.sshfs rw 0 0\n"
    "/dev/sdb1 /media/usb vfat rw 0 0\n"
    "/dev/sdc1 /data ext4 rw 0 0\n";

// A mount table and a /sys/block with sdb and sr0 removable, sdc not.
class DriveMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.File("mounts", kTable);
    for (const auto& [dev, flag] : {std::pair{"sdb", "1\n"}, {"sr0", "1\n"}, {"sdc", "0\n"}}) {
      tree_.Folder(std::string("block/") + dev);
      tree_.File(std::string("block/") + dev + "/removable", flag);
    }
    config_.mountTable = tree_.Host("mounts");
    config_.sysBlock = tree_.Host("block");
  }
  TempTree tree_;
  HostFsConfig config_;
};

TEST_F(DriveMapTest, MountTableParsesEscapesAndGivesTypes) {
  const std::vector<MountEntry> table = ReadMountTable(config_.mountTable);
  ASSERT_EQ(table.size(), 9u);
  EXPECT_EQ(table[3].mountPoint, "/media/cd rom");
  const uint32_t expected[] = {
      platform::DRIVE_FIXED,  platform::DRIVE_RAMDISK,   platform::DRIVE_FIXED,
      platform::DRIVE_CDROM,  platform::DRIVE_REMOTE,    platform::DRIVE_REMOTE,
      platform::DRIVE_REMOTE, platform::DRIVE_REMOVABLE, platform::DRIVE_FIXED};
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(DriveTypeOfMount(table[i], config_.sysBlock), expected[i]) << table[i].mountPoint;
  }
  EXPECT_EQ(MountOf(table, "/media/usb/dir")->mountPoint, "/media/usb");
  EXPECT_EQ(MountOf(table, "/media/usbstick")->mountPoint, "/");
  EXPECT_TRUE(ReadMountTable(tree_.Host("no such table")).empty());
}

TEST_F(DriveMapTest, CdRemovableAndNetworkMountsBecomeDrivesFromD) {
  const DriveMap map = DriveMap::Build(config_);
  const struct {
    char letter;
    const char* root;
    uint32_t type;
  } expected[] = {
      {'C', "", platform::DRIVE_FIXED},          {'D', "/media/cd rom", platform::DRIVE_CDROM},
      {'E', "/mnt/nfs", platform::DRIVE_REMOTE}, {'F', "/mnt/smb", platform::DRIVE_REMOTE},
      {'G', "/mnt/ssh", platform::DRIVE_REMOTE}, {'H', "/media/usb", platform::DRIVE_REMOVABLE},
  };
  uint32_t mask = 0;
  for (const auto& e : expected) {
    const Drive* drive = map.Find(e.letter);
    ASSERT_NE(drive, nullptr) << e.letter;
    EXPECT_EQ(drive->hostRoot, e.root);
    EXPECT_EQ(drive->type, e.type) << e.letter;
    mask |= 1u << (e.letter - 'A');
  }
  EXPECT_EQ(map.LogicalDrivesMask(), mask);  // /tmp and /data are no drives of their own
  EXPECT_EQ(map.Find('c'), map.Find('C'));
}

TEST_F(DriveMapTest, SettingsMapRemoveAndTypeLetters) {
  config_.drives = {{'d', "/srv/games", std::nullopt},
                    {'R', "/tmp/ram", std::nullopt},
                    {'X', "/data/x/", platform::DRIVE_CDROM}};
  config_.removedLetters = {'e', 'C'};
  config_.shares = {{"SERVER", "Share", "/srv/share"}};
  const DriveMap map = DriveMap::Build(config_);
  EXPECT_EQ(map.Find('C'), nullptr);  // a letter with nothing behind it is no drive
  EXPECT_EQ(map.Find('E'), nullptr);
  EXPECT_EQ(map.Find('D')->hostRoot, "/srv/games");
  EXPECT_EQ(map.Find('D')->type, platform::DRIVE_FIXED);
  EXPECT_EQ(map.Find('R')->type, platform::DRIVE_RAMDISK);  // on the host's tmpfs
  EXPECT_EQ(map.Find('X')->type, platform::DRIVE_CDROM);
  EXPECT_EQ(map.Find('X')->hostRoot, "/data/x");
  EXPECT_EQ(map.Find('F')->hostRoot, "/media/cd rom");  // mounts take the free letters
  EXPECT_EQ(map.Find('G')->hostRoot, "/mnt/nfs");
  const Drive* share = map.FindShare("server", "SHARE");
  ASSERT_NE(share, nullptr);
  EXPECT_EQ(share->type, platform::DRIVE_REMOTE);
  EXPECT_EQ(map.FindShare("server", "other"), nullptr);

  const auto at = map.Locate("/srv/share/a//b/");
  ASSERT_TRUE(at);
  EXPECT_EQ(at->drive, share);
  EXPECT_EQ(at->parts, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(map.Locate("/srv/gamesx/y"), std::nullopt);  // C: is removed: nothing holds it
  EXPECT_EQ(map.Locate("/srv/games/y")->drive->letter, 'D');
}

TEST_F(DriveMapTest, MountsCanBeLeftOut) {
  config_.drivesFromMounts = false;
  EXPECT_EQ(DriveMap::Build(config_).LogicalDrivesMask(), 1u << 2);
}

}  // namespace
}  // namespace machine::hostfs
