// The machine puts the 32-bit modules behind its thunk services with one Env, and KERNEL's
// WinExec starts programs through that Env's launcher.
#include <gtest/gtest.h>

#include <filesystem>

#include "machine/machine.h"
#include "tests/support/drives.h"
#include "tests/support/temp_folder.h"
#include "tests/win32/win32_fixture.h"

namespace machine::win32 {
namespace {

TEST(MachineWiring, ModulesAreCalledWithTheMachinesEnv) {
  test_support::TempFolder temp("win32");
  MachineConfig config;
  config.drives = test_support::DrivesOn({{'T', temp.root(), {}}}, temp.root());
  Machine m(std::move(config));

  kernel16::Module32Table& modules = m.modules32();
  const uint32_t kernel32 = modules.Load("KERNEL32.DLL");
  ASSERT_NE(kernel32, 0u);
  for (std::string_view module : {"user32", "gdi32", "shell32"}) {
    EXPECT_NE(modules.Load(module), 0u) << module;
  }
  const Export* getLastError = modules.ExportAt(modules.ProcAddress(kernel32, "GetLastError"));
  ASSERT_NE(getLastError, nullptr);
  EXPECT_EQ(modules.Env(), &m.win32());
  m.win32().lastError = ERROR_NOACCESS;
  EXPECT_EQ(getLastError->function(*modules.Env(), Args(nullptr, 0)), ERROR_NOACCESS);
  EXPECT_EQ(modules.ProcAddress(kernel32, "GetDriveType"), 0u) << "only the real names";
  EXPECT_EQ(m.win32().files.GetCurrentDirectory(), m.files().GetCurrentDirectory())
      << "kernel32 and DOS share one file system";

  const platform::FarPtr line = m.data().Literal("touch by-winexec");
  EXPECT_GT(m.kernel().WinExec(line, 1), 31);
  EXPECT_TRUE(test::Eventually([&] { return std::filesystem::exists(temp.Host("by-winexec")); }));
}

}  // namespace
}  // namespace machine::win32
