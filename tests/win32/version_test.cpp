// GetVersionExA reports the profile's system.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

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

// Source: Microsoft's OSVERSIONINFOEX page (taken from Windows NT 4.0 Service Pack 6 on, not by
// 9x) and the public conformance cases of GetVersionExA's record sizes.
TEST(GetVersionExA, TheExtendedRecordWhereTheSystemTakesIt) {
  struct Case {
    System system;
    uint32_t size, result, error;
  } cases[] = {
      {System::Nt4, 156, 1, 0},
      {System::Nt4, 148, 1, 0},
      {System::Win98, 156, 0, ERROR_INSUFFICIENT_BUFFER},
      {System::Win95, 156, 0, ERROR_INSUFFICIENT_BUFFER},
  };
  for (const Case& c : cases) {
    test::Win32Machine m(c.system);
    std::array<uint8_t, 156> record{};
    std::memcpy(record.data(), &c.size, 4);
    const uint32_t at = m.Record(record);
    m.env.lastError = 0;
    EXPECT_EQ(m.Call("kernel32", "GetVersionExA", {at}), c.result) << c.size;
    EXPECT_EQ(m.env.lastError, c.error) << c.size;
    record = m.Load<std::array<uint8_t, 156>>(at);
    if (c.result == 1 && c.size == 156) {
      EXPECT_EQ(record[148], 6) << "wServicePackMajor";
      EXPECT_EQ(record[154], 1) << "wProductType: VER_NT_WORKSTATION";
      EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 20), "Service Pack 6");
    } else {
      EXPECT_EQ(record[148], 0) << "nothing past the record written";
    }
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
