// A machine's worth of DOS services over two temporary folders mapped as D: and E: (no C:),
// with the host's current directory at D:'s root, and helpers that place arguments in task
// memory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "machine/dos/dos_services.h"
#include "machine/environment/environment.h"
#include "machine/environment/environment_block.h"
#include "machine/hostfs/file_system.h"
#include "machine/memory/address_space.h"
#include "platform/dos_records.h"

namespace dos_test {

// A folder under the host's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }
  // Creates parents as needed; returns the host path.
  std::string File(std::string_view relative, std::string_view contents = "");
  std::string Folder(std::string_view relative);

 private:
  std::string path_;
};

// D: and E: on the two folders, no C:, no drives from the host's mounts, the host's current
// directory at D:'s root.
machine::hostfs::HostFsConfig DrivesFor(const TempFolder& d, const TempFolder& e);

// The short string at p.
std::string ShortText(const platform::Memory& memory, platform::FarPtr p);

class DosTest : public ::testing::Test {
 protected:
  DosTest();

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

  TempFolder driveD, driveE;
  machine::memory::AddressSpace space{16u << 20};
  machine::hostfs::FileSystem files;
  machine::environment::Environment environment;
  machine::environment::EnvironmentBlock block;
  machine::dos::DosServices dos;
};

}  // namespace dos_test
