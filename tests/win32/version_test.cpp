// GetVersionExA reports the profile's system.
#include <gtest/gtest.h>

#include "tests/win32/win32_fixture.h"

namespace machine::win32 {
namespace {

TEST(GetVersionExA, ReportsEachProfile) {
  struct Case {
    System system;
    uint32_t major, minor, build, platform;
    const char* csd;
  } cases[] = {
      {System::Win95, 4, 0, 0x040003B6, 1, ""},  // 9x: version in the build's high word
      {System::Win98, 4, 10, 0x040A07CE, 1, ""},
      {System::WinMe, 4, 90, 0x045A0BB8, 1, ""},
      {System::Nt4, 4, 0, 1381, 2, "Service Pack 6"},
  };
  for (const Case& c : cases) {
    test::Win32Machine m(c.system);
    platform::OSVERSIONINFO info{};
    info.dwOSVersionInfoSize = sizeof info;
    const uint32_t at = m.Record(info);
    ASSERT_EQ(m.Call("kernel32", "GetVersionExA", {at}), 1u);
    info = m.Load<platform::OSVERSIONINFO>(at);
    EXPECT_EQ(info.dwMajorVersion, c.major);
    EXPECT_EQ(info.dwMinorVersion, c.minor);
    EXPECT_EQ(info.dwBuildNumber, c.build);
    EXPECT_EQ(info.dwPlatformId, c.platform);
    EXPECT_STREQ(info.szCSDVersion, c.csd);
  }
}

using GetVersionExSize = test::Win32Test;

TEST_F(GetVersionExSize, OnlyTheRecordsOwnSizeIsTaken) {
  platform::OSVERSIONINFO info{};
  info.dwOSVersionInfoSize = 100;
  const uint32_t at = Record(info);
  EXPECT_EQ(Call("kernel32", "GetVersionExA", {at}), 0u);
  EXPECT_EQ(env.lastError, ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(Load<platform::OSVERSIONINFO>(at).dwMajorVersion, 0u) << "the record stays as it was";
  EXPECT_EQ(Call("kernel32", "GetVersionExA", {kBad}), 0u);
  EXPECT_EQ(env.lastError, ERROR_NOACCESS);
}

}  // namespace
}  // namespace machine::win32
