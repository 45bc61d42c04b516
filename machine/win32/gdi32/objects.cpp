#include <memory>
#include <vector>

#include "machine/win32/gdi32/gdi32.h"
#include "machine/win32/gdi32/gdi_objects.h"

namespace machine::win32 {

// CreatePen (gdi32)
// The style's low four bits choose it; those past PS_INSIDEFRAME (PS_USERSTYLE, PS_ALTERNATE and
// the unnamed ones), which CreatePen cannot honour, draw solid, and PS_NULL is the stock
// NULL_PEN, as Windows gives them.
uint32_t CreatePen(Env& env, uint32_t style, uint32_t width, uint32_t color) {
  constexpr uint32_t PS_STYLE_MASK = 0xF;
  const uint32_t kind = style & PS_STYLE_MASK;
  if (kind == PS_NULL) {
    if (env.nullPen == 0) {
      env.nullPen = env.handles.Add(std::make_unique<PenObject>(Pen{PS_NULL, 1, 0}, true));
    }
    return env.nullPen != 0 ? env.nullPen : env.Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  // Zero is one pixel wide; so is a negative width here.
  const uint32_t pixels = static_cast<int32_t>(width) > 0 ? width : 1;
  const Pen pen{kind > PS_INSIDEFRAME ? PS_SOLID : kind, pixels, color & 0x00FFFFFF};
  const uint32_t handle = env.handles.Add(std::make_unique<PenObject>(pen, false));
  return handle != 0 ? handle : env.Fail(ERROR_NOT_ENOUGH_MEMORY);
}

// SelectObject (gdi32)
// No object is no failure Windows reports: 0, the last error left as it was.
uint32_t SelectObject(Env& env, uint32_t dc, uint32_t object) {
  if (object == 0) return 0;
  DeviceContextObject* context = env.handles.Get<DeviceContextObject>(dc);
  const PenObject* pen = env.handles.Get<PenObject>(object);
  if (context == nullptr || pen == nullptr) return env.Fail(ERROR_INVALID_HANDLE);
  const uint32_t previous = context->penHandle;
  context->penHandle = object;
  context->pen = pen->pen;
  return previous;
}

// DeleteObject (gdi32)
// A pen still selected into a device context is not deleted (0, as documented), nor is a stock
// pen (1); no object is 0 with the last error left as it was.
uint32_t DeleteObject(Env& env, uint32_t object) {
  if (object == 0) return 0;
  const PenObject* pen = env.handles.Get<PenObject>(object);
  if (pen == nullptr) return env.Fail(ERROR_INVALID_HANDLE);
  if (pen->stock) return 1;
  if (pen->pen.use_count() > 1) return 0;  // shared with the contexts it is selected into
  env.handles.Close(object, {HandleKind::Pen});
  return 1;
}

// PolyBezier (gdi32)
uint32_t PolyBezier(Env& env, uint32_t dc, Ptr points, uint32_t count) {
  const DeviceContextObject* context = env.handles.Get<DeviceContextObject>(dc);
  if (context == nullptr) return env.Fail(ERROR_INVALID_HANDLE);
  if (count % 3 != 1) return env.Fail(ERROR_INVALID_PARAMETER);
  const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(POINT);
  if (bytes > UINT32_MAX) return env.Fail(ERROR_NOACCESS);
  if (!env.Fits(points, static_cast<uint32_t>(bytes))) return 0;
  std::vector<POINT> corners(count);
  env.Read(points, corners.data(), static_cast<uint32_t>(bytes));
  DrawBeziers(env.surface, *context->pen, corners);
  return 1;
}

}  // namespace machine::win32
