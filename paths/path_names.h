// The current drive and directory, and the short and long forms of a path: with the bridge by
// the 32-bit functions, without it the DOS form. Every work buffer is a heap block taken for one
// call; nothing is kept between calls.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"
#include "platform/short_string.h"
#include "platform/task.h"
#include "win32api/api.h"

namespace paths {

using platform::ShortString;

class PathNames {
 public:
  PathNames(const platform::Task& task, win32api::Api& api)
      : memory_(task.memory), cpu_(task.cpu), heap_(task.heap), dos_(task.dos), api_(api) {}
  PathNames(const PathNames&) = delete;
  PathNames& operator=(const PathNames&) = delete;

  // Letter and colon of the current drive, e.g. "C:".
  ShortString CurrentDrive();
  // The current directory; with the bridge in long names. When the 32-bit directory cannot be
  // read, the DOS form.
  ShortString CurrentDirectory();
  // The short form of `path`; the path unchanged without the bridge or when it has none.
  ShortString ShortFileName(const ShortString& path);
  // The long form of the zero-terminated `source` into `dest` (MaxLen + 1 bytes), at most
  // `maxLen` characters and never ending in a backslash; its length. Empty (0) when the path
  // does not exist, has wildcards, or a part of it cannot be found. Without the bridge it strips
  // the backslashes at the end of `source` in place and gives the full DOS path.
  uint32_t LongPathName(platform::FarPtr source, uint32_t maxLen, platform::FarPtr dest);
  // The long form of `path`, or the path unchanged. A directory is resolved by visiting it; the
  // current drive and the visited drive's current directory are restored.
  ShortString LongFileName(const ShortString& path);

 private:
  ShortString CurrentDir16(uint8_t drive);
  void LongPathName32(platform::FarPtr source, uint32_t maxLen, platform::FarPtr dest);
  void LongPathName16(platform::FarPtr source, uint32_t maxLen, platform::FarPtr dest);

  platform::Memory& memory_;
  platform::Cpu& cpu_;
  platform::TaskHeap& heap_;
  platform::Dos16& dos_;
  win32api::Api& api_;
};

}  // namespace paths
