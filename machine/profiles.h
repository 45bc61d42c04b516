// The systems the machine can play, as a 16-bit task sees them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/kernel16.h"

namespace machine {

// Describes each playable system as one row of a constant table, found by enumerator or by its
// launcher name. The rest of the machine reads the chosen row, so a new system needs an enumerator
// here, a row in the table and a larger array size.
enum class System { Win31, Win95, Win98, WinMe, Nt4 };

struct Profile {
  System system;
  std::string_view name;         // the launcher's spelling
  std::string_view description;  // for --help
  bool thunkServices;            // KERNEL exports the generic-thunk services
  uint32_t winFlags;             // GetWinFlags
  uint32_t majorVersion, minorVersion, buildNumber, platformId;  // GetVersionEx
  std::string_view csdVersion;
};

inline constexpr uint32_t kWinFlags9x =
    platform::WF_PMODE | platform::WF_CPU386 | platform::WF_ENHANCED;

// The NT row adds WF_WINNT to the flags the other four share.
inline constexpr std::array<Profile, 5> kProfiles{{
    {System::Win31, "win31", "Windows 3.1 (no 32-bit bridge)", false, kWinFlags9x, 3, 10, 0, 0, ""},
    {System::Win95, "win95", "Windows 95 (4.0)", true, kWinFlags9x, 4, 0, 950, 1, ""},
    {System::Win98, "win98", "Windows 98 (4.10)", true, kWinFlags9x, 4, 10, 1998, 1, ""},
    {System::WinMe, "winme", "Windows ME (4.90)", true, kWinFlags9x, 4, 90, 3000, 1, ""},
    {System::Nt4, "nt4", "Windows NT 4.0", true, kWinFlags9x | platform::WF_WINNT, 4, 0, 1381, 2,
     "Service Pack 6"},
}};

inline constexpr System kDefaultSystem = System::Win98;

// The reference points into the constant table, so it can be kept. A system without a row gets the
// first one, Windows 3.1.
inline const Profile& ProfileOf(System system) {
  for (const Profile& p : kProfiles)
    if (p.system == system) return p;
  return kProfiles[0];
}

// The match is exact, case included: "win98" is found, "Win98" gives nullopt.
inline std::optional<System> ParseSystem(std::string_view name) {
  for (const Profile& p : kProfiles)
    if (p.name == name) return p.system;
  return std::nullopt;
}

}  // namespace machine
