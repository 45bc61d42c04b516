// The documented records of the 32-bit Windows API that cross the bridge, as they lie in
// memory, and the constants the program passes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr uint32_t MAX_PATH = 260;
// All bits set, not zero, marks failure here and in INVALID_FILE_ATTRIBUTES, so a test for 0 would
// take a failed call for a good one.
inline constexpr uint32_t INVALID_HANDLE_VALUE = 0xFFFFFFFF;
inline constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
inline constexpr uint32_t STARTF_USESHOWWINDOW = 0x00000001;
inline constexpr uint32_t NORMAL_PRIORITY_CLASS = 0x00000020;
inline constexpr uint16_t SW_SHOWNORMAL = 1;

// These are single bits that may stand together, so each is tested with a mask: 0x21 is read-only
// plus archive. FILE_ATTRIBUTE_NORMAL stands only alone.
inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

// Unlike the attributes, the drive types are consecutive codes and must be compared whole: 3 is a
// fixed disk, not types 1 and 2 together.
inline constexpr uint32_t DRIVE_UNKNOWN = 0;
inline constexpr uint32_t DRIVE_NO_ROOT_DIR = 1;
inline constexpr uint32_t DRIVE_REMOVABLE = 2;
inline constexpr uint32_t DRIVE_FIXED = 3;
inline constexpr uint32_t DRIVE_REMOTE = 4;
inline constexpr uint32_t DRIVE_CDROM = 5;
inline constexpr uint32_t DRIVE_RAMDISK = 6;

#pragma pack(push, 1)
// The low half comes first; the whole is dwHighDateTime * 2^32 + dwLowDateTime, so comparing two
// times starts with the high halves.
struct FILETIME {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};
static_assert(sizeof(FILETIME) == 8);

struct SYSTEMTIME {
  uint16_t wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);
static_assert(offsetof(SYSTEMTIME, wDay) == 6 && offsetof(SYSTEMTIME, wSecond) == 12);

struct MEMORYSTATUS {
  uint32_t dwLength;
  uint32_t dwMemoryLoad;
  uint32_t dwTotalPhys;
  uint32_t dwAvailPhys;
  uint32_t dwTotalPageFile;
  uint32_t dwAvailPageFile;
  uint32_t dwTotalVirtual;
  uint32_t dwAvailVirtual;
};
static_assert(sizeof(MEMORYSTATUS) == 32);

struct WIN32_FIND_DATA {
  uint32_t dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  // Here the high half comes first, the reverse of FILETIME: a file of 4 GiB + 5 bytes has high 1
  // and low 5.
  uint32_t nFileSizeHigh;
  uint32_t nFileSizeLow;
  uint32_t dwReserved0;
  uint32_t dwReserved1;
  char cFileName[MAX_PATH];
  char cAlternateFileName[14];
};
// 4 + 24 + 16 + 260 + 14 = 318; without the byte packing the compiler would round the size up to
// 320.
static_assert(sizeof(WIN32_FIND_DATA) == 318);
static_assert(offsetof(WIN32_FIND_DATA, ftLastWriteTime) == 20);
static_assert(offsetof(WIN32_FIND_DATA, nFileSizeLow) == 32);
static_assert(offsetof(WIN32_FIND_DATA, cFileName) == 44);
static_assert(offsetof(WIN32_FIND_DATA, cAlternateFileName) == 304);

struct OSVERSIONINFO {
  // The caller puts the record's size, 20 + 128 = 148, here before the call; Windows tells from it
  // which layout it was given.
  uint32_t dwOSVersionInfoSize;
  uint32_t dwMajorVersion;
  uint32_t dwMinorVersion;
  uint32_t dwBuildNumber;
  uint32_t dwPlatformId;
  char szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFO) == 148);

// Pointer fields hold 32-bit linear addresses on the 32-bit side.
struct STARTUPINFO {
  uint32_t cb;
  uint32_t lpReserved;
  uint32_t lpDesktop;
  uint32_t lpTitle;
  uint32_t dwX, dwY, dwXSize, dwYSize;
  uint32_t dwXCountChars, dwYCountChars;
  uint32_t dwFillAttribute;
  uint32_t dwFlags;
  // Counts only while dwFlags has STARTF_USESHOWWINDOW set.
  uint16_t wShowWindow;
  uint16_t cbReserved2;
  uint32_t lpReserved2;
  uint32_t hStdInput, hStdOutput, hStdError;
};
static_assert(sizeof(STARTUPINFO) == 68);
static_assert(offsetof(STARTUPINFO, dwFlags) == 44 && offsetof(STARTUPINFO, wShowWindow) == 48);

// Both handles belong to the caller, who must close them; the two ids need no release.
struct PROCESS_INFORMATION {
  uint32_t hProcess;
  uint32_t hThread;
  uint32_t dwProcessId;
  uint32_t dwThreadId;
};
static_assert(sizeof(PROCESS_INFORMATION) == 16);
#pragma pack(pop)

}  // namespace platform
