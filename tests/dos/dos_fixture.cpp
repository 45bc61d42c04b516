#include "dos_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace dos_test {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::string tmpl = (fs::temp_directory_path() / "reda-dos-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  path_ = tmpl;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Read-only folders must become writable again before their entries can go.
  for (const auto& entry : fs::recursive_directory_iterator(path_, ec))
    if (entry.is_directory(ec)) fs::permissions(entry.path(), fs::perms::owner_all, ec);
  fs::remove_all(path_, ec);
}

std::string TempFolder::File(std::string_view relative, std::string_view contents) {
  const fs::path p = fs::path(path_) / relative;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << contents;
  return p.string();
}

std::string TempFolder::Folder(std::string_view relative) {
  const fs::path p = fs::path(path_) / relative;
  fs::create_directories(p);
  return p.string();
}

machine::hostfs::HostFsConfig DrivesFor(const TempFolder& d, const TempFolder& e) {
  machine::hostfs::HostFsConfig config;
  config.drives = {{'D', d.path(), {}}, {'E', e.path(), {}}};
  config.removedLetters = {'C'};
  config.drivesFromMounts = false;
  config.hostCurrentDirectory = d.path();
  return config;
}

DosTest::DosTest()
    : files(DrivesFor(driveD, driveE)),
      environment({{"windir", "C:\\WINDOWS"}, {"Path", "C:\\BIN"}, {"PATHEXT", ".COM"}},
                  [](const std::string& host) { return host; }),
      block(space, environment),
      dos(space.View(), files, block) {}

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
