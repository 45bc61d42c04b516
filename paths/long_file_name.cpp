#include <cctype>
#include <cstdint>

#include "paths/path_names.h"
#include "paths/short_string_var.h"
#include "platform/heap.h"
#include "platform/stack_frame.h"
#include "platform/win32_records.h"

namespace paths {
namespace {

// The DOS drive number (1 for A:) a path names with its letter and colon; 0 when it names none.
uint8_t DriveOf(const ShortString& path) {
  if (path.Length() < 2 || path.At(2) != ':' ||
      !std::isalpha(static_cast<unsigned char>(path.At(1))))
    return 0;
  return static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(path.At(1))) - 'A' + 1);
}

bool IsDriveRoot(const ShortString& path) {
  return path.Length() == 3 && path.At(2) == ':' && path.At(3) == '\\';
}

}  // namespace

ShortString PathNames::LongFileName(const ShortString& path) {
  platform::StackFrame frame(cpu_);
  ShortStringVar work(frame, memory_, path);
  if (api_.DirectoryExists(work.AsZeroTerminated())) {
    ShortStringVar saved(frame, memory_, CurrentDir16(0));
    const uint8_t drive = DriveOf(path);
    const bool otherDrive = drive != 0 && drive != DriveOf(saved.Get());
    ShortStringVar savedOther(frame, memory_, otherDrive ? CurrentDir16(drive) : ShortString());
    ShortStringVar target(frame, memory_, ShortFileName(work.Get()));
    dos_.ChangeDir16(target.Ptr());
    if (dos_.LastIoError16() == 0) {
      // Once current, the directory is named by DOS: drive letter and short names.
      work.Set(CurrentDir16(0));
      // The visited drive keeps its own current directory; put it back first, as changing to
      // it also makes that drive current.
      if (otherDrive) {
        dos_.ChangeDir16(savedOther.Ptr());
        dos_.LastIoError16();
      }
    }
    dos_.ChangeDir16(saved.Ptr());
    dos_.LastIoError16();
  }

  const platform::HeapBlock buffer(heap_, platform::MAX_PATH + 1);
  const uint32_t n = LongPathName(work.AsZeroTerminated(), platform::MAX_PATH, buffer.Ptr());
  if (n > 0 && !IsDriveRoot(path)) return ShortString(memory_.ReadString(buffer.Ptr()));
  return path;
}

}  // namespace paths
