/*
 * Ties the user32 functions to their export names in one constant table that the module definition
 * refers to.
 */
#include "machine/win32/user32/user32.h"

namespace machine::win32 {
namespace {

constexpr Export kExports[] = {
    Row<&GetDC>("GetDC"),
    Row<&ReleaseDC>("ReleaseDC"),
    Row<&GetCapture>("GetCapture"),
};

}  // namespace

const ModuleDef& User32() {
  static constexpr ModuleDef kModule{"user32", kExports};
  return kModule;
}

}  // namespace machine::win32
