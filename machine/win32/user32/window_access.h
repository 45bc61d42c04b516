// What user32 needs of the machine's window table: which 32-bit handles are windows, and which
// window holds the mouse capture.
#pragma once

#include <cstdint>

namespace machine::win32 {

class WindowAccess {
 public:
  virtual ~WindowAccess() = default;
  virtual bool IsWindow32(uint32_t window32) const = 0;
  // The 32-bit handle of the window holding the capture; 0 when none does.
  virtual uint32_t Capture32() const = 0;
};

}  // namespace machine::win32
