// The GDI objects behind handles: pens and device contexts.
#pragma once

#include <cstdint>
#include <memory>

#include "machine/win32/gdi32/pen.h"
#include "machine/win32/handle_table.h"

namespace machine::win32 {

class PenObject : public Object<HandleKind::Pen> {
 public:
  PenObject(Pen pen, bool stock) : pen(std::make_shared<const Pen>(pen)), stock(stock) {}
  // Shared with the device contexts it is selected into, which keeps it from being deleted
  // there.
  std::shared_ptr<const Pen> pen;
  bool stock;  // a stock object: deleting it does nothing
};

// A device context on the window's surface.
class DeviceContextObject : public Object<HandleKind::DeviceContext> {
 public:
  DeviceContextObject(uint32_t window, uint32_t penHandle, std::shared_ptr<const Pen> pen)
      : window(window), penHandle(penHandle), pen(std::move(pen)) {}
  uint32_t window;  // 0: the screen
  uint32_t penHandle;
  std::shared_ptr<const Pen> pen;
};

}  // namespace machine::win32
