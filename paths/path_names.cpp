/*
 * Asks the 32-bit functions for the current directory and short names, and falls back on the DOS
 * directory or the unchanged path when they give nothing usable. Texts pass through task memory,
 * in stack variables or heap blocks.
 */
#include <cstdint>
#include <string>

#include "paths/path_names.h"
#include "paths/path_strings.h"
#include "paths/short_string_var.h"
#include "platform/heap.h"
#include "platform/stack_frame.h"
#include "platform/win32_records.h"

namespace paths {

ShortString PathNames::CurrentDir16(uint8_t drive) {
  platform::StackFrame frame(cpu_);
  ShortStringVar dir(frame, memory_);
  dos_.GetCurrentDir16(drive, dir.Ptr(), ShortString::kMax);
  return dir.Get();
}

ShortString PathNames::CurrentDrive() {
  return ShortString(CurrentDir16(0).View().substr(0, 2));
}

ShortString PathNames::CurrentDirectory() {
  if (!api_.Win32Available) return CurrentDir16(0);
  ShortString cur;
  {
    const platform::HeapBlock buffer(heap_, platform::MAX_PATH + 1);
    const int32_t n = api_.GetCurrentDirectory32(platform::MAX_PATH, buffer.Ptr());
    // A result of MAX_PATH or more means the directory did not fit the buffer.
    if (n <= 0 || static_cast<uint32_t>(n) >= platform::MAX_PATH) return CurrentDir16(0);
    cur = ShortString(memory_.ReadString(buffer.Ptr()));
  }
  const ShortString dir = AddTrailingBackslash(LongFileName(ExtractDir(cur)));
  const ShortString name = ExtractName(LongFileName(cur));
  return dir + name.View();
}

ShortString PathNames::ShortFileName(const ShortString& path) {
  if (!api_.Win32Available) return path;
  platform::StackFrame frame(cpu_);
  ShortStringVar work(frame, memory_, path);
  const platform::HeapBlock buffer(heap_, platform::MAX_PATH + 1);
  const int32_t n =
      api_.GetShortPathName32(work.AsZeroTerminated(), buffer.Ptr(), platform::MAX_PATH);
  if (n <= 0 || static_cast<uint32_t>(n) > platform::MAX_PATH) return path;
  return ShortString(memory_.ReadString(buffer.Ptr()));
}

}  // namespace paths
