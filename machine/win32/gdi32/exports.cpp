#include "machine/win32/gdi32/gdi32.h"

namespace machine::win32 {
namespace {

constexpr Export kExports[] = {
    Row<&PolyBezier>("PolyBezier"),
    Row<&CreatePen>("CreatePen"),
    Row<&SelectObject>("SelectObject"),
    Row<&DeleteObject>("DeleteObject"),
};

}  // namespace

const ModuleDef& Gdi32() {
  static constexpr ModuleDef kModule{"gdi32", kExports};
  return kModule;
}

}  // namespace machine::win32
