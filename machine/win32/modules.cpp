#include "machine/win32/modules.h"

#include "machine/win32/gdi32/gdi32.h"
#include "machine/win32/kernel32/kernel32.h"
#include "machine/win32/shell32/shell32.h"
#include "machine/win32/user32/user32.h"

namespace machine::win32 {

std::span<const ModuleDef> AllModules() {
  static const ModuleDef kModules[] = {Kernel32(), User32(), Gdi32(), Shell32()};
  return kModules;
}

}  // namespace machine::win32
