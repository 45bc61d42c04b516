// The export tables against the program's own binding table, win32api::ApiBindings: every row
// finds its function the way the bridge looks it up, with kinds that agree with the row's
// template.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "machine/ascii_names.h"
#include "machine/win32/modules.h"
#include "win32api/api_bindings.h"

namespace machine::win32 {
namespace {

using win32api::ApiBinding;
using win32api::ApiBindings;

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
const Export* Lookup(const ModuleDef& m, const ApiBinding& b) {
  const std::string decorated =
      "_" + std::string(b.Name) + "@" + std::to_string(4 * b.Template.size());
  for (const std::string& name : {std::string(b.Name), decorated, std::string(b.Name) + "A"}) {
    if (const Export* e = ExportNamed(m, name)) return e;
  }
  return nullptr;
}

TEST(ExportTable, EveryBindingFindsItsFunctionWithAgreeingKinds) {
  for (const ApiBinding& b : ApiBindings) {
    SCOPED_TRACE(std::string(b.Name));
    const ModuleDef* m = ModuleNamed(b.Module);
    ASSERT_NE(m, nullptr);
    const Export* e = Lookup(*m, b);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->kinds.size(), b.Template.size());
    for (size_t i = 0; i < b.Template.size(); ++i) {
      // A string is a pointer to the bridge.
      const char kind = e->kinds[i] == 's' ? 'p' : e->kinds[i];
      EXPECT_EQ(kind, b.Template[i]) << "argument " << i + 1;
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
