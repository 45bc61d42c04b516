// The 16-bit Windows USER services the program calls.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"

namespace platform {

inline constexpr uint16_t MB_OK = 0x0000;
inline constexpr uint16_t MB_YESNO = 0x0004;
inline constexpr uint16_t MB_ICONQUESTION = 0x0020;
inline constexpr int16_t IDOK = 1;
inline constexpr int16_t IDYES = 6;
inline constexpr int16_t IDNO = 7;

class User16 {
 public:
  virtual ~User16() = default;

  virtual bool IsWindow(HWND16 window) = 0;
  // Gives the capture to `window`; returns the window that had it before, or 0.
  virtual HWND16 SetCapture(HWND16 window) = 0;
  virtual void ReleaseCapture() = 0;
  virtual int16_t MessageBox(HWND16 owner, FarPtr text, FarPtr caption, uint16_t style) = 0;
  // Formats into `dest` (at most 1024 bytes); `args` points at the arguments in memory: a far
  // pointer (4 bytes) for %s, a 16-bit integer for %d. Returns the length written.
  virtual int16_t wvsprintf(FarPtr dest, FarPtr format, FarPtr args) = 0;
};

}  // namespace platform
