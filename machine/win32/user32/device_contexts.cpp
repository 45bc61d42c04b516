#include <memory>

#include "machine/win32/gdi32/gdi_objects.h"
#include "machine/win32/user32/user32.h"

namespace machine::win32 {

// GetDC (user32)
// A window's device context and the screen's (window 0) both draw into the window's surface:
// the machine's screen is that one window.
uint32_t GetDC(Env& env, Hwnd window) {
  if (window.value != 0 && !env.windows.IsWindow32(window.value)) {
    return env.Fail(ERROR_INVALID_WINDOW_HANDLE);
  }
  const PenObject* stock = env.handles.Get<PenObject>(env.stockPen);
  const uint32_t dc = env.handles.Add(
      std::make_unique<DeviceContextObject>(window.value, env.stockPen, stock->pen));
  return dc != 0 ? dc : env.Fail(ERROR_NOT_ENOUGH_MEMORY);
}

// ReleaseDC (user32)
uint32_t ReleaseDC(Env& env, Hwnd window, uint32_t dc) {
  const DeviceContextObject* object = env.handles.Get<DeviceContextObject>(dc);
  if (object == nullptr || object->window != window.value) return env.Fail(ERROR_INVALID_HANDLE);
  env.handles.Close(dc, {HandleKind::DeviceContext});
  return 1;
}

// GetCapture (user32)
uint32_t GetCapture(Env& env) {
  return env.windows.Capture32();
}

}  // namespace machine::win32
