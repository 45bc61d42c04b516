// A whole task for the path services: temporary folders mapped as C: (current, at its root) and
// D:, a third as the share \\SERVER\SHARE, the DOS services and the 32-bit modules over them,
// the bridge and the API layer started, and the path objects. Parameterised by the system
// played: one with the bridge and one without it. Every test ends with no search handle open
// and the task heap as it was after start-up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/bridge.h"
#include "machine/dos/dos_services.h"
#include "machine/machine.h"
#include "paths/file_search.h"
#include "paths/find_rec.h"
#include "paths/path_names.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_terminal.h"
#include "win32api/api.h"

namespace paths_test {

class PathsTest : public ::testing::TestWithParam<machine::System> {
 protected:
  PathsTest();
  void SetUp() override;
  void TearDown() override;

  bool WithBridge() const { return api_->Win32Available; }

  // A zero-terminated string in the data segment.
  platform::FarPtr Text(std::string_view text);
  // A writable zero-terminated buffer of `size` bytes holding `text`.
  platform::FarPtr Buffer(uint32_t size, std::string_view text = "");
  std::string Read(platform::FarPtr p) { return memory().ReadString(p); }
  // The DOS view of a drive's current directory (0: the current drive).
  std::string DosCurrentDir(uint8_t drive);
  // DOS change of directory; its error code.
  uint16_t ChangeDir(std::string_view path);

  platform::Memory& memory() { return m_.memory(); }
  // 32-bit handles opened since start-up (the stock pen is there from the start).
  size_t OpenHandles() { return m_.win32().handles.Count() - handles_; }

  test_support::TempFolder c_{"paths"}, d_{"paths"}, share_{"paths"};
  machine::Machine m_;
  machine::dos::DosServices& dos_ = m_.dos();
  test_support::TestTerminal terminal_;
  platform::Task task_;
  std::unique_ptr<bridge::Bridge> bridge_;
  std::unique_ptr<win32api::Api> api_;
  std::unique_ptr<paths::PathNames> names_;
  std::unique_ptr<paths::FileSearch> search_;

 private:
  uint32_t heapBlocks_ = 0;
  size_t handles_ = 0;
};

// The two ways: Windows 98 with the bridge, Windows 3.1 without it.
std::string SystemName(const ::testing::TestParamInfo<machine::System>& info);

}  // namespace paths_test
