#include "dos_fixture.h"
#include "machine/machine.h"

namespace dos_test {
namespace {

TEST(MachineDosTest, DosAndKernel32ShareDrivesAndTheEnvironmentNamesTempThroughThem) {
  test_support::TempFolder d("dos"), e("dos");
  e.Folder("Work Dir");
  machine::MachineConfig config;
  config.drives = DrivesFor(d, e);
  config.environment = {{"TMPDIR", e.Host("Work Dir")}, {"windir", "C:\\WINDOWS"}};
  machine::Machine m(config);
  platform::Memory& mem = m.memory();
  const platform::FarPtr scratch = m.space().AllocateSegment(512, platform::SegmentKind::Data);

  EXPECT_EQ(m.environment().Get("TEMP"), "E:\\Work Dir");
  mem.WriteString(scratch, "tmp");
  const platform::FarPtr tmp = m.dos().GetEnv16(scratch);
  ASSERT_FALSE(tmp.IsNil());
  EXPECT_EQ(mem.ReadString(tmp), "E:\\Work Dir");

  // A change made on kernel32's side is what DOS sees, and the other way round.
  ASSERT_TRUE(m.files().SetCurrentDirectory("E:\\Work Dir"));
  m.dos().GetCurrentDir16(0, scratch, 255);
  const std::string dosDir = ShortText(mem, scratch);
  EXPECT_EQ(dosDir.substr(0, 3), "E:\\");
  EXPECT_NE(dosDir, "E:\\");
  mem.Store<uint8_t>(scratch, 3);
  mem.Write(scratch + 1, "D:\\", 3);
  m.dos().ChangeDir16(scratch);
  EXPECT_EQ(m.dos().LastIoError16(), 0);
  EXPECT_EQ(m.files().GetCurrentDirectory(), "D:\\");
}

}  // namespace
}  // namespace dos_test
