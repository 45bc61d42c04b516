#include "machine/win32/shell32/shell32.h"

namespace machine::win32 {
namespace {

constexpr Export kExports[] = {
    Row<&FindExecutableA>("FindExecutableA"),
    Row<&ShellExecuteA>("ShellExecuteA"),
};

}  // namespace

const ModuleDef& Shell32() {
  static constexpr ModuleDef kModule{"shell32", kExports};
  return kModule;
}

}  // namespace machine::win32
