#include <memory>
#include <vector>

#include "machine/win32/gdi32/gdi32.h"
#include "machine/win32/gdi32/gdi_objects.h"

namespace machine::win32 {

// CreatePen (gdi32)
uint32_t CreatePen(Env& env, uint32_t style, uint32_t width, uint32_t color) {
  if (style > PS_INSIDEFRAME) return env.Fail(ERROR_INVALID_PARAMETER);
  // Zero is one pixel wide; so is a negative width here.
  const uint32_t pixels = static_cast<int32_t>(width) > 0 ? width : 1;
  const uint32_t pen =
      env.handles.Add(std::make_unique<PenObject>(Pen{style, pixels, color & 0x00FFFFFF}, false));
  return pen != 0 ? pen : env.Fail(ERROR_NOT_ENOUGH_MEMORY);
}

// SelectObject (gdi32)
uint32_t SelectObject(Env& env, uint32_t dc, uint32_t object) {
  DeviceContextObject* context = env.handles.Get<DeviceContextObject>(dc);
  const PenObject* pen = env.handles.Get<PenObject>(object);
  if (context == nullptr || pen == nullptr) return env.Fail(ERROR_INVALID_HANDLE);
  const uint32_t previous = context->penHandle;
  context->penHandle = object;
  context->pen = pen->pen;
  return previous;
}

// DeleteObject (gdi32)
// A pen still selected somewhere goes from the table at once and draws on there until it is
// replaced; a stock pen is not deleted.
uint32_t DeleteObject(Env& env, uint32_t object) {
  const PenObject* pen = env.handles.Get<PenObject>(object);
  if (pen == nullptr) return env.Fail(ERROR_INVALID_HANDLE);
  if (!pen->stock) env.handles.Close(object, {HandleKind::Pen});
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
