// The fifty 32-bit functions the API layer binds: one row per function with its name, module
// and argument template as passed to BindProc32, and the parameter list of its typed entry. Both
// come from the one list below, and each row's template is checked against its typed entry's
// parameter list at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bridge/typed_entry.h"
#include "platform/far_ptr.h"

namespace win32api {

// The argument kinds of the typed entries, one per template letter.
namespace arg {
using P = platform::FarPtr;   // 'p': a far pointer, translated by the bridge
using I = uint32_t;           // 'i': a 32-bit value
using W = bridge::WindowArg;  // 'w': a window handle, converted by the bridge
}  // namespace arg

// ROW(function, module, template, typed entry's parameter types...), in binding order. The
// module of GetShortPathName is stored as "Kernel32": module names are not case-sensitive.
#define WIN32API_BINDINGS(ROW)                                                                   \
  ROW(SetEnvironmentVariable, "kernel32", "pp", arg::P, arg::P)                                  \
  ROW(GetEnvironmentVariable, "kernel32", "ppi", arg::P, arg::P, arg::I)                         \
  ROW(GetDriveType, "kernel32", "p", arg::P)                                                     \
  ROW(GetFileSize, "kernel32", "ip", arg::I, arg::P)                                             \
  ROW(CopyFile, "kernel32", "ppi", arg::P, arg::P, arg::I)                                       \
  ROW(GetLogicalDriveStrings, "kernel32", "ip", arg::I, arg::P)                                  \
  ROW(GlobalMemoryStatus, "kernel32", "p", arg::P)                                               \
  ROW(GetTempPath, "kernel32", "ip", arg::I, arg::P)                                             \
  ROW(SearchPath, "kernel32", "pppipp", arg::P, arg::P, arg::P, arg::I, arg::P, arg::P)          \
  ROW(GetFullPathName, "kernel32", "pipp", arg::P, arg::I, arg::P, arg::P)                       \
  ROW(FindExecutable, "shell32", "ppp", arg::P, arg::P, arg::P)                                  \
  ROW(FindFirstFile, "kernel32", "pp", arg::P, arg::P)                                           \
  ROW(FindNextFile, "kernel32", "ip", arg::I, arg::P)                                            \
  ROW(FindClose, "kernel32", "i", arg::I)                                                        \
  ROW(FileTimeToSystemTime, "kernel32", "pp", arg::P, arg::P)                                    \
  ROW(FileTimeToLocalFileTime, "kernel32", "pp", arg::P, arg::P)                                 \
  ROW(SystemTimeToFileTime, "kernel32", "pp", arg::P, arg::P)                                    \
  ROW(LocalFileTimeToFileTime, "kernel32", "pp", arg::P, arg::P)                                 \
  ROW(GetCurrentDirectory, "kernel32", "ip", arg::I, arg::P)                                     \
  ROW(SetCurrentDirectory, "kernel32", "p", arg::P)                                              \
  ROW(CreateFile, "kernel32", "piipiii", arg::P, arg::I, arg::I, arg::P, arg::I, arg::I, arg::I) \
  ROW(MoveFile, "kernel32", "pp", arg::P, arg::P)                                                \
  ROW(GetLastError, "kernel32", "")                                                              \
  ROW(CreateDirectory, "kernel32", "pp", arg::P, arg::P)                                         \
  ROW(RemoveDirectory, "kernel32", "p", arg::P)                                                  \
  ROW(SetFileAttributes, "kernel32", "pi", arg::P, arg::I)                                       \
  ROW(GetFileAttributes, "kernel32", "p", arg::P)                                                \
  ROW(DeleteFile, "kernel32", "p", arg::P)                                                       \
  ROW(SetFilePointer, "kernel32", "iipi", arg::I, arg::I, arg::P, arg::I)                        \
  ROW(SetFileTime, "kernel32", "ippp", arg::I, arg::P, arg::P, arg::P)                           \
  ROW(GetFileTime, "kernel32", "ippp", arg::I, arg::P, arg::P, arg::P)                           \
  ROW(ReadFile, "kernel32", "ipipp", arg::I, arg::P, arg::I, arg::P, arg::P)                     \
  ROW(WriteFile, "kernel32", "ipipp", arg::I, arg::P, arg::I, arg::P, arg::P)                    \
  ROW(FlushFileBuffers, "kernel32", "i", arg::I)                                                 \
  ROW(GetCurrentThread, "kernel32", "")                                                          \
  ROW(GetCurrentProcess, "kernel32", "")                                                         \
  ROW(GetCurrentProcessId, "kernel32", "")                                                       \
  ROW(ShellExecute, "shell32", "wppppi", arg::W, arg::P, arg::P, arg::P, arg::P, arg::I)         \
  ROW(CreateProcess, "kernel32", "ppppiipppp", arg::P, arg::P, arg::P, arg::P, arg::I, arg::I,   \
      arg::P, arg::P, arg::P, arg::P)                                                            \
  ROW(WaitForSingleObject, "kernel32", "ii", arg::I, arg::I)                                     \
  ROW(CloseHandle, "kernel32", "i", arg::I)                                                      \
  ROW(GetDC, "user32", "w", arg::W)                                                              \
  ROW(ReleaseDC, "user32", "wi", arg::W, arg::I)                                                 \
  ROW(PolyBezier, "gdi32", "ipi", arg::I, arg::P, arg::I)                                        \
  ROW(CreatePen, "gdi32", "iii", arg::I, arg::I, arg::I)                                         \
  ROW(SelectObject, "gdi32", "ii", arg::I, arg::I)                                               \
  ROW(DeleteObject, "gdi32", "i", arg::I)                                                        \
  ROW(GetExitCodeProcess, "kernel32", "ip", arg::I, arg::P)                                      \
  ROW(GetShortPathName, "Kernel32", "ppi", arg::P, arg::P, arg::I)                               \
  ROW(GetVersionEx, "kernel32", "p", arg::P)

// One row of ApiBindings: the three strings handed to BindProc32.
struct ApiBinding {
  std::string_view Name;
  std::string_view Module;
  std::string_view Template;
};

#define WIN32API_BINDING_ROW(function, module, templ, ...) ApiBinding{#function, module, templ},
inline constexpr std::array ApiBindings{WIN32API_BINDINGS(WIN32API_BINDING_ROW)};
#undef WIN32API_BINDING_ROW
static_assert(ApiBindings.size() == 50);

// The row numbers of ApiBindings, from 0, named after their function: ProcIds[row::FindClose].
namespace row {
#define WIN32API_ROW_NUMBER(function, ...) function,
enum Number : size_t { WIN32API_BINDINGS(WIN32API_ROW_NUMBER) };
#undef WIN32API_ROW_NUMBER
}  // namespace row

// One typed entry per row, named after its function. Each holds only its far target, nil until
// InitApiBindings points it at Call32.
struct ApiEntries {
#define WIN32API_ENTRY(function, module, templ, ...) bridge::TypedEntry<__VA_ARGS__> function;
  WIN32API_BINDINGS(WIN32API_ENTRY)
#undef WIN32API_ENTRY
};

#define WIN32API_CHECK_TEMPLATE(function, module, templ, ...)                   \
  static_assert(bridge::TemplateMatches<decltype(ApiEntries::function)>(templ), \
                #function ": the typed entry's parameters disagree with the row's template");
WIN32API_BINDINGS(WIN32API_CHECK_TEMPLATE)
#undef WIN32API_CHECK_TEMPLATE

}  // namespace win32api
