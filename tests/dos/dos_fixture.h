// The machine's DOS services over two temporary folders mapped as D: and E: (no C:), with the
// host's current directory at D:'s root and a small environment, and helpers that place
// arguments in task memory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "machine/machine.h"
#include "platform/dos_records.h"
#include "tests/support/temp_folder.h"

namespace dos_test {

// D: and E: on the two folders, no C:, no drives from the host's mounts, the host's current
// directory at D:'s root.
machine::hostfs::HostFsConfig DrivesFor(const test_support::TempFolder& d,
                                        const test_support::TempFolder& e);

// The short string at p.
std::string ShortText(const platform::Memory& memory, platform::FarPtr p);

class DosTest : public ::testing::Test {
 protected:
  explicit DosTest(const machine::text::CodePage& codePage = machine::text::CodePage::Utf8());

  // A string in task memory, zero-terminated unless `terminate` is false, in its own segment
  // that ends right after it.
  platform::FarPtr Text(std::string_view text, bool terminate = true);
  // A short string in task memory.
  platform::FarPtr Short(std::string_view text);
  // A zeroed search record in its own segment.
  platform::FarPtr NewRecord();
  platform::DosSearchRec Record(platform::FarPtr p) {
    return mem().Load<platform::DosSearchRec>(p);
  }

  uint16_t Attr(std::string_view name) { return dos.GetFileAttr16(Text(name)); }
  std::string CurrentDir(uint8_t drive, uint8_t capacity = 255);
  uint16_t ChangeDir(std::string_view path) {
    dos.ChangeDir16(Short(path));
    return dos.LastIoError16();
  }

  platform::Memory& mem() { return space.View(); }

  test_support::TempFolder driveD{"dos"}, driveE{"dos"};
  machine::Machine m;
  machine::memory::AddressSpace& space = m.space();
  machine::dos::DosServices& dos = m.dos();
  const machine::environment::EnvironmentBlock& block = m.environmentBlock();
};

}  // namespace dos_test
