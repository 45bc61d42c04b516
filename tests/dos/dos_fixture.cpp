#include "dos_fixture.h"

#include "tests/support/drives.h"

namespace dos_test {

machine::hostfs::HostFsConfig DrivesFor(const test_support::TempFolder& d,
                                        const test_support::TempFolder& e) {
  machine::hostfs::HostFsConfig config =
      test_support::DrivesOn({{'D', d.root(), {}}, {'E', e.root(), {}}}, d.root());
  config.removedLetters = {'C'};
  return config;
}

namespace {

machine::MachineConfig ConfigOf(const test_support::TempFolder& d,
                                const test_support::TempFolder& e,
                                const machine::text::CodePage& codePage) {
  machine::MachineConfig config;
  config.codePage = codePage;
  config.drives = DrivesFor(d, e);
  config.environment = {{"windir", "C:\\WINDOWS"}, {"Path", "C:\\BIN"}, {"PATHEXT", ".COM"}};
  return config;
}

}  // namespace

DosTest::DosTest(const machine::text::CodePage& codePage) : m(ConfigOf(driveD, driveE, codePage)) {}

platform::FarPtr DosTest::Text(std::string_view text, bool terminate) {
  const uint32_t size = static_cast<uint32_t>(text.size()) + (terminate ? 1 : 0);
  const platform::FarPtr p = space.AllocateSegment(size, platform::SegmentKind::Data);
  mem().Write(p, text.data(), static_cast<uint32_t>(text.size()));
  return p;
}

platform::FarPtr DosTest::Short(std::string_view text) {
  const platform::FarPtr p = space.AllocateSegment(256, platform::SegmentKind::Data);
  mem().Store<uint8_t>(p, static_cast<uint8_t>(text.size()));
  mem().Write(p + 1, text.data(), static_cast<uint32_t>(text.size()));
  return p;
}

std::string ShortText(const platform::Memory& memory, platform::FarPtr p) {
  std::string out(memory.Load<uint8_t>(p), '\0');
  memory.Read(p + 1, out.data(), static_cast<uint32_t>(out.size()));
  return out;
}

platform::FarPtr DosTest::NewRecord() {
  return space.AllocateSegment(sizeof(platform::DosSearchRec), platform::SegmentKind::Data);
}

std::string DosTest::CurrentDir(uint8_t drive, uint8_t capacity) {
  const platform::FarPtr dest = space.AllocateSegment(256, platform::SegmentKind::Data);
  mem().Fill(dest, 0xEE, 256);
  dos.GetCurrentDir16(drive, dest, capacity);
  // Nothing past the capacity is touched.
  if (capacity < 255) {
    EXPECT_EQ(mem().Load<uint8_t>(dest + 1u + capacity), 0xEE);
  }
  return ShortText(mem(), dest);
}

}  // namespace dos_test
