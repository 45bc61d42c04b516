#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "machine/win32/kernel32/kernel32.h"

namespace machine::win32 {

// GetLastError (kernel32)
uint32_t GetLastError(Env& env) {
  return env.lastError;
}

namespace {

// OSVERSIONINFOEXA: the record and the service pack, suite and product after it.
#pragma pack(push, 1)
struct OSVERSIONINFOEX {
  platform::OSVERSIONINFO base;
  uint16_t wServicePackMajor, wServicePackMinor, wSuiteMask;
  uint8_t wProductType, wReserved;
};
#pragma pack(pop)
static_assert(sizeof(OSVERSIONINFOEX) == 156);

constexpr uint8_t VER_NT_WORKSTATION = 1;

// The service pack's number out of its name ("Service Pack 6"), 0 for none.
uint16_t ServicePackOf(std::string_view csd) {
  const size_t digit = csd.find_first_of("0123456789");
  return digit == std::string_view::npos ? 0 : static_cast<uint16_t>(csd[digit] - '0');
}

}  // namespace

// GetVersionExA (kernel32)
// OSVERSIONINFOEXA is taken where the system played takes it: NT 4 from Service Pack 6, never
// 9x.
uint32_t GetVersionExA(Env& env, Ptr info) {
  const std::optional<uint32_t> size = env.Load<uint32_t>(info);
  if (!size) return 0;
  const bool extended = *size == sizeof(OSVERSIONINFOEX) && env.profile.system == System::Nt4 &&
                        ServicePackOf(env.profile.csdVersion) >= 6;
  if (*size != sizeof(platform::OSVERSIONINFO) && !extended) {
    return env.Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  const Profile& p = env.profile;
  platform::OSVERSIONINFO v{};
  v.dwOSVersionInfoSize = *size;
  v.dwMajorVersion = p.majorVersion;
  v.dwMinorVersion = p.minorVersion;
  // Windows 9x puts the major and minor version in the build number's high word.
  v.dwBuildNumber = p.platformId == 1
                        ? p.majorVersion << 24 | p.minorVersion << 16 | (p.buildNumber & 0xFFFF)
                        : p.buildNumber;
  v.dwPlatformId = p.platformId;
  std::memcpy(v.szCSDVersion, p.csdVersion.data(),
              std::min(p.csdVersion.size(), sizeof v.szCSDVersion - 1));
  if (!extended) return env.Store(info, v);
  OSVERSIONINFOEX ex{};
  ex.base = v;
  ex.wServicePackMajor = ServicePackOf(p.csdVersion);
  ex.wProductType = VER_NT_WORKSTATION;
  return env.Store(info, ex);
}

}  // namespace machine::win32
