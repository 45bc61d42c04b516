// A short-string variable in the task's stack frame, for a value handed over by far pointer.
#pragma once

#include "paths/path_strings.h"
#include "platform/memory.h"
#include "platform/short_string.h"
#include "platform/stack_frame.h"

namespace paths {

class ShortStringVar {
 public:
  ShortStringVar(platform::StackFrame& frame, platform::Memory& memory,
                 const ShortString& value = {})
      : memory_(memory), ptr_(frame.Local(sizeof(ShortString))) {
    Set(value);
  }

  platform::FarPtr Ptr() const { return ptr_; }
  ShortString Get() const { return memory_.Load<ShortString>(ptr_); }
  void Set(const ShortString& value) { memory_.Store(ptr_, value); }
  platform::FarPtr AsZeroTerminated() { return paths::AsZeroTerminated(memory_, ptr_); }

 private:
  platform::Memory& memory_;
  platform::FarPtr ptr_;
};

}  // namespace paths
