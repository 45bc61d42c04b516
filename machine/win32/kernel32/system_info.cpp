#include <algorithm>
#include <cstring>
#include <optional>

#include "machine/win32/kernel32/kernel32.h"

namespace machine::win32 {

// GetLastError (kernel32)
uint32_t GetLastError(Env& env) {
  return env.lastError;
}

// GetVersionExA (kernel32)
uint32_t GetVersionExA(Env& env, Ptr info) {
  const std::optional<uint32_t> size = env.Load<uint32_t>(info);
  if (!size) return 0;
  if (*size != sizeof(platform::OSVERSIONINFO)) return env.Fail(ERROR_INSUFFICIENT_BUFFER);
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
  return env.Store(info, v);
}

}  // namespace machine::win32
