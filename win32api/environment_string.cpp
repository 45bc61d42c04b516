/*
 * Reads an environment variable through the 32-bit call when the bridge is available, else through
 * DOS. GetEnvString first copies the name into a stack frame as a zero-terminated string, and both
 * ways read it from there through a far pointer.
 */
#include "platform/heap.h"
#include "platform/stack_frame.h"
#include "win32api/api.h"

namespace win32api {
namespace {

constexpr uint32_t kValueBlock = 262;
constexpr uint32_t kValueOffered = 260;
constexpr uint32_t kLargestBlock = 65535;

}  // namespace

platform::ShortString Api::GetEnvString(const platform::ShortString& name) {
  if (name.Empty()) return {};
  platform::StackFrame frame(cpu_);
  const platform::FarPtr nameZ = frame.Local(platform::ShortString::kMax + 1);
  memory_.WriteString(nameZ, name.View());
  if (!Win32Available) return GetEnvString16(nameZ);

  platform::ShortString value;
  const int32_t count = ReadEnvironmentVariable(nameZ, kValueBlock, kValueOffered, value);
  // A count of 260 or more is the room the value needs, its zero included: ask again with it.
  const auto needed = static_cast<uint32_t>(count);
  // The signed comparison keeps out the -1 of a failed binding. A value of 260 characters gives
  // 261, so the second call offers 261 bytes and the value fits.
  if (count >= static_cast<int32_t>(kValueOffered) && needed <= kLargestBlock)
    ReadEnvironmentVariable(nameZ, needed, needed, value);
  return value;
}

int32_t Api::ReadEnvironmentVariable(platform::FarPtr name, uint32_t blockSize, uint32_t offered,
                                     platform::ShortString& value) {
  const platform::HeapBlock block(heap_, blockSize);
  const int32_t count = GetEnvironmentVariable32(name, block.Ptr(), offered);
  // The count of a value that fitted leaves out its zero, so it is below `offered`; a count of 0
  // leaves `value` empty.
  if (count > 0 && static_cast<uint32_t>(count) < offered)
    value = platform::ShortString(memory_.ReadString(block.Ptr()));
  return count;
}

platform::ShortString Api::GetEnvString16(platform::FarPtr name) {
  const platform::FarPtr value = dos_.GetEnv16(name);
  if (value.IsNil()) return {};
  return platform::ShortString(memory_.ReadString(value));
}

}  // namespace win32api
