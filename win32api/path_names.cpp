/*
 * Gives the short and full forms of a path and recognises UNC names. Each path form looks at its
 * own ProcId instead of Win32Available, so a failure in another row does not push it onto the
 * 16-bit way.
 */
#include <algorithm>
#include <string>

#include "platform/heap.h"
#include "platform/win32_records.h"
#include "win32api/api.h"

namespace win32api {

int32_t Api::GetShortPathName32(platform::FarPtr longPath, platform::FarPtr shortPath,
                                uint32_t size) {
  const bridge::ProcId id = ProcIds[row::GetShortPathName];
  if (id >= 0)
    return static_cast<int32_t>(Entries.GetShortPathName(cpu_, longPath, shortPath, size, id));
  std::string text = memory_.ReadString(longPath);
  const auto length = static_cast<int32_t>(text.size());
  // A size of 0x10003 counts as 3: "abcdef" is copied as "abc", and 6 is still returned.
  text.resize(std::min<size_t>(text.size(), static_cast<uint16_t>(size)));
  memory_.WriteString(shortPath, text);
  return length;
}

bool Api::IsUncPath(platform::FarPtr name) const {
  return IsUncText(memory_.ReadString(name));
}

bool Api::IsUncText(std::string_view text) {
  // The search starts at index 3, so a third leading backslash does not count as the further one.
  return text.size() > 4 && text[0] == '\\' && text[1] == '\\' &&
         text.find('\\', 3) != std::string_view::npos;
}

size_t Api::ShareEnd(std::string_view uncText) {
  size_t at = uncText.find('\\');
  // In \\server\share\dir the backslashes stand at 0, 1, 8 and 14, so the result is 14.
  for (int n = 1; n < 4 && at != std::string_view::npos; ++n) at = uncText.find('\\', at + 1);
  return at;
}

int32_t Api::FullPathName(platform::FarPtr name, uint32_t length, platform::FarPtr buffer) {
  const bridge::ProcId id = ProcIds[row::GetFullPathName];
  if (id < 0) return FullPathName16(name, buffer);
  // GetFullPathName stores its file-part pointer here; the block only gives it somewhere to write,
  // and the result is dropped.
  const platform::HeapBlock filePart(heap_, platform::MAX_PATH);
  return static_cast<int32_t>(
      Entries.GetFullPathName(cpu_, name, length, buffer, filePart.Ptr(), id));
}

int32_t Api::FullPathName16(platform::FarPtr name, platform::FarPtr buffer) {
  const std::string text = memory_.ReadString(name);
  // The fourth backslash of a UNC name ends its share; only what follows is a DOS path.
  const size_t fourth = IsUncText(text) ? ShareEnd(text) : std::string::npos;
  if (fourth == std::string::npos) {
    dos_.ExpandPath16(buffer, name);
    return static_cast<int32_t>(memory_.StringLength(buffer));
  }
  const platform::HeapBlock expansion(heap_, platform::MAX_PATH);
  // The tail starts with its backslash, so DOS expands it from the root and not from the current
  // directory. For \\server\share\dir\file, 14 characters are kept and \DIR\FILE adds 9, giving
  // 23.
  dos_.ExpandPath16(expansion.Ptr(), name + static_cast<uint32_t>(fourth));
  const std::string expanded = memory_.ReadString(expansion.Ptr());
  // The expansion starts with the current drive's letter and colon, which a UNC name has not.
  const std::string full =
      text.substr(0, fourth) + expanded.substr(std::min<size_t>(2, expanded.size()));
  memory_.WriteString(buffer, full);
  return static_cast<int32_t>(full.size());
}

}  // namespace win32api
