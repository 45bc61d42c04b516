#include "launcher/trace_view.h"

#include <sys/types.h>

namespace launcher {

namespace {

ssize_t WriteToView(void* cookie, const char* bytes, size_t size) {
  const TraceView& view = *static_cast<TraceView*>(cookie);
  if (view.to) view.to(std::string_view(bytes, size));
  return static_cast<ssize_t>(size);
}

}  // namespace

std::FILE* TraceView::Open() {
  return fopencookie(this, "w", cookie_io_functions_t{nullptr, &WriteToView, nullptr, nullptr});
}

}  // namespace launcher
