// The export tables against the program's binding table: every row finds its function the way
// the bridge looks it up, with kinds that agree with the row's template.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "machine/ascii_names.h"
#include "machine/win32/modules.h"

namespace machine::win32 {
namespace {

struct Binding {
  std::string_view name, module, templ;
};

// Name, module and template of the fifty bindings, as the program binds them.
constexpr Binding kBindings[] = {
    {"SetEnvironmentVariable", "kernel32", "pp"},
    {"GetEnvironmentVariable", "kernel32", "ppi"},
    {"GetDriveType", "kernel32", "p"},
    {"GetFileSize", "kernel32", "ip"},
    {"CopyFile", "kernel32", "ppi"},
    {"GetLogicalDriveStrings", "kernel32", "ip"},
    {"GlobalMemoryStatus", "kernel32", "p"},
    {"GetTempPath", "kernel32", "ip"},
    {"SearchPath", "kernel32", "pppipp"},
    {"GetFullPathName", "kernel32", "pipp"},
    {"FindExecutable", "shell32", "ppp"},
    {"FindFirstFile", "kernel32", "pp"},
    {"FindNextFile", "kernel32", "ip"},
    {"FindClose", "kernel32", "i"},
    {"FileTimeToSystemTime", "kernel32", "pp"},
    {"FileTimeToLocalFileTime", "kernel32", "pp"},
    {"SystemTimeToFileTime", "kernel32", "pp"},
    {"LocalFileTimeToFileTime", "kernel32", "pp"},
    {"GetCurrentDirectory", "kernel32", "ip"},
    {"SetCurrentDirectory", "kernel32", "p"},
    {"CreateFile", "kernel32", "piipiii"},
    {"MoveFile", "kernel32", "pp"},
    {"GetLastError", "kernel32", ""},
    {"CreateDirectory", "kernel32", "pp"},
    {"RemoveDirectory", "kernel32", "p"},
    {"SetFileAttributes", "kernel32", "pi"},
    {"GetFileAttributes", "kernel32", "p"},
    {"DeleteFile", "kernel32", "p"},
    {"SetFilePointer", "kernel32", "iipi"},
    {"SetFileTime", "kernel32", "ippp"},
    {"GetFileTime", "kernel32", "ippp"},
    {"ReadFile", "kernel32", "ipipp"},
    {"WriteFile", "kernel32", "ipipp"},
    {"FlushFileBuffers", "kernel32", "i"},
    {"GetCurrentThread", "kernel32", ""},
    {"GetCurrentProcess", "kernel32", ""},
    {"GetCurrentProcessId", "kernel32", ""},
    {"ShellExecute", "shell32", "wppppi"},
    {"CreateProcess", "kernel32", "ppppiipppp"},
    {"WaitForSingleObject", "kernel32", "ii"},
    {"CloseHandle", "kernel32", "i"},
    {"GetDC", "user32", "w"},
    {"ReleaseDC", "user32", "wi"},
    {"PolyBezier", "gdi32", "ipi"},
    {"CreatePen", "gdi32", "iii"},
    {"SelectObject", "gdi32", "ii"},
    {"DeleteObject", "gdi32", "i"},
    {"GetExitCodeProcess", "kernel32", "ip"},
    {"GetShortPathName", "Kernel32", "ppi"},
    {"GetVersionEx", "kernel32", "p"},
};

const ModuleDef* ModuleNamed(std::string_view name) {
  for (const ModuleDef& m : AllModules()) {
    if (machine::NamesEqual(m.name, name)) return &m;
  }
  return nullptr;
}

const Export* ExportNamed(const ModuleDef& m, std::string_view name) {
  for (const Export& e : m.exports) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

// The bridge's order: the plain name, its decorated form, the ANSI form.
const Export* Lookup(const ModuleDef& m, const Binding& b) {
  const std::string decorated =
      "_" + std::string(b.name) + "@" + std::to_string(4 * b.templ.size());
  for (const std::string& name : {std::string(b.name), decorated, std::string(b.name) + "A"}) {
    if (const Export* e = ExportNamed(m, name)) return e;
  }
  return nullptr;
}

TEST(ExportTable, EveryBindingFindsItsFunctionWithAgreeingKinds) {
  for (const Binding& b : kBindings) {
    SCOPED_TRACE(std::string(b.name));
    const ModuleDef* m = ModuleNamed(b.module);
    ASSERT_NE(m, nullptr);
    const Export* e = Lookup(*m, b);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->kinds.size(), b.templ.size());
    for (size_t i = 0; i < b.templ.size(); ++i) {
      // A string is a pointer to the bridge.
      const char kind = e->kinds[i] == 's' ? 'p' : e->kinds[i];
      EXPECT_EQ(kind, b.templ[i]) << "argument " << i + 1;
    }
  }
}

TEST(ExportTable, NamesAreTheRealOnesAndUniquePerModule) {
  for (const ModuleDef& m : AllModules()) {
    for (size_t i = 0; i < m.exports.size(); ++i) {
      for (size_t j = i + 1; j < m.exports.size(); ++j) {
        EXPECT_NE(m.exports[i].name, m.exports[j].name) << m.name;
      }
    }
  }
  // Functions with an ANSI form have no plain alias.
  for (std::string_view plain : {"GetDriveType", "CreateFile", "GetVersionEx", "CreateProcess"}) {
    EXPECT_EQ(ExportNamed(*ModuleNamed("kernel32"), plain), nullptr) << plain;
  }
  EXPECT_EQ(ExportNamed(*ModuleNamed("shell32"), "ShellExecute"), nullptr);
  EXPECT_NE(ExportNamed(*ModuleNamed("user32"), "GetCapture"), nullptr);
}

}  // namespace
}  // namespace machine::win32
