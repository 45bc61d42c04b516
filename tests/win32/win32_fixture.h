// A machine's 32-bit side for one test: linear memory with a scratch region, a temporary folder
// mapped as drive T: (the current drive, its "cdrom" folder as the CD-ROM drive R:) beside C: as
// the host root, the host's environment, a window table with one window, and calls of the
// exported functions with their arguments laid out as CALLPROC32W leaves them. Win32Test is
// such a machine as a test fixture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "machine/environment/environment.h"
#include "machine/hostfs/file_system.h"
#include "machine/memory/address_space.h"
#include "machine/profiles.h"
#include "machine/win32/env.h"
#include "tests/support/temp_folder.h"

namespace machine::win32::test {

// Whether `done` comes true within ten seconds, asked every few milliseconds: for what a started
// program leaves behind.
bool Eventually(const std::function<bool()>& done);

class FakeWindows : public WindowAccess {
 public:
  bool IsWindow32(uint32_t window32) const override { return windows.count(window32) != 0; }
  uint32_t Capture32() const override { return capture; }

  std::set<uint32_t> windows{kWindow};
  uint32_t capture = 0;
  static constexpr uint32_t kWindow = 0x00010020;
};

class Win32Machine {
 public:
  // Strings cross in `codePage`, which must outlive the machine.
  explicit Win32Machine(System system = System::Win98,
                        const text::CodePage& codePage = text::CodePage::Utf8());
  Win32Machine(const Win32Machine&) = delete;
  Win32Machine& operator=(const Win32Machine&) = delete;

  // Calls `module`'s export `name`; the arguments in their declared order.
  uint32_t Call(std::string_view module, std::string_view name, std::vector<uint32_t> args);

  // Scratch memory: a zero-terminated copy of `text`, a buffer filled with `fill`, a record.
  uint32_t Text(std::string_view text);
  uint32_t Buffer(uint32_t size, uint8_t fill = 0xCC);
  template <class T>
  uint32_t Record(const T& value) {
    const uint32_t at = Buffer(sizeof(T));
    space.View().StoreLinear(at, value);
    return at;
  }
  template <class T>
  T Load(uint32_t at) const {
    T value{};
    EXPECT_TRUE(space.View().LoadLinear(at, value));
    return value;
  }
  std::string StringAt(uint32_t at) const;
  // The last `size` bytes of the scratch region: an object longer than that runs off the
  // mapped memory.
  uint32_t AtEnd(uint32_t size) const { return scratch_ + kScratchSize - size; }

  static constexpr uint32_t kBad = 0x100;  // never mapped

  memory::AddressSpace space;
  test_support::TempFolder temp{"win32"};
  hostfs::FileSystem files;
  environment::Environment environment;
  FakeWindows windows;
  Env env;

 private:
  static constexpr uint32_t kScratchSize = 1 << 20;
  uint32_t scratch_;
  uint32_t used_ = 0;
};

class Win32Test : public ::testing::Test, public Win32Machine {};

}  // namespace machine::win32::test
