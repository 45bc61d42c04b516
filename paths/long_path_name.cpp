/*
 * Resolves a path in task memory to its long form. LongPathName takes the bridge's way or the DOS
 * one, then trims and measures what was left in dest, where an empty string means failure. With
 * the bridge the full path is walked part by part: acc grows by the parts as FullPathName gave
 * them and serves as the search path, while out gathers the names the searches report.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include "paths/char_field.h"
#include "paths/path_names.h"
#include "platform/heap.h"
#include "platform/stack_frame.h"
#include "platform/win32_records.h"

namespace paths {
namespace {

constexpr uint32_t kWorkSize = 512;

void AppendPart(platform::Memory& memory, platform::FarPtr block, std::string_view part) {
  // The joined text is cut to 511 characters, so a block cannot overflow however many parts are
  // added.
  WriteCharField(memory, block, kWorkSize, memory.ReadString(block) + "\\" + std::string(part));
}

bool HasWildcards(std::string_view path) {
  return path.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

uint32_t PathNames::LongPathName(platform::FarPtr source, uint32_t maxLen, platform::FarPtr dest) {
  if (api_.Win32Available) {
    LongPathName32(source, maxLen, dest);
  } else {
    LongPathName16(source, maxLen, dest);
  }
  std::string result = memory_.ReadString(dest);
  while (!result.empty() && result.back() == '\\') result.pop_back();
  memory_.WriteString(dest, result);
  return static_cast<uint32_t>(result.size());
}

void PathNames::LongPathName32(platform::FarPtr source, uint32_t maxLen, platform::FarPtr dest) {
  const platform::HeapBlock full(heap_, kWorkSize), acc(heap_, kWorkSize), out(heap_, kWorkSize);
  api_.FullPathName(source, kWorkSize, full.Ptr());
  const std::string text = memory_.ReadString(full.Ptr());
  // With dest emptied first, each early return below reports that there is no long form.
  memory_.WriteString(dest, "");
  // A pattern would resolve to its first match: it has no long form of its own.
  if (HasWildcards(text) || !api_.FileExists(full.Ptr())) return;

  // The backslash that ends the root: the one after the share of a UNC path, else the first.
  const size_t root =
      win32api::Api::IsUncText(text) ? win32api::Api::ShareEnd(text) : text.find('\\');
  if (root == std::string::npos) return;
  // For C:\PROGRA~1\A.TXT root is 2 and both blocks start as C:. The loop then takes PROGRA~1 from
  // 3 up to 11 and A.TXT from 12.
  WriteCharField(memory_, acc.Ptr(), kWorkSize, text.substr(0, root));
  WriteCharField(memory_, out.Ptr(), kWorkSize, text.substr(0, root));

  platform::StackFrame frame(cpu_);
  const platform::FarPtr findData = frame.Local(sizeof(platform::WIN32_FIND_DATA));
  const platform::FarPtr foundName = findData + offsetof(platform::WIN32_FIND_DATA, cFileName);
  for (size_t start = root + 1; start < text.size();) {
    size_t end = text.find('\\', start);
    if (end == std::string::npos) end = text.size();
    AppendPart(memory_, acc.Ptr(), std::string_view(text).substr(start, end - start));
    const uint32_t search = api_.FindFirstFile32(acc.Ptr(), findData);
    // The path existed a moment ago; a part that cannot be read now leaves no long form.
    if (search == platform::INVALID_HANDLE_VALUE) return;
    AppendPart(memory_, out.Ptr(), ReadCharField(memory_, foundName, platform::MAX_PATH));
    // One match is enough, since the path has no wildcards; the search is closed before the next
    // part opens its own.
    api_.FindClose32(search);
    start = end + 1;
  }
  WriteCharField(memory_, dest, maxLen + 1, memory_.ReadString(out.Ptr()));
}

void PathNames::LongPathName16(platform::FarPtr source, uint32_t maxLen, platform::FarPtr dest) {
  // The count stops at 0, so a source of nothing but backslashes ends up empty.
  for (uint32_t n = memory_.StringLength(source);
       n > 0 && memory_.Load<char>(source + (n - 1)) == '\\'; --n)
    memory_.Store<char>(source + (n - 1), '\0');
  const platform::HeapBlock full(heap_, kWorkSize);
  api_.FullPathName(source, kWorkSize, full.Ptr());
  if (api_.FileExists(full.Ptr())) {
    WriteCharField(memory_, dest, maxLen + 1, memory_.ReadString(full.Ptr()));
  } else {
    memory_.WriteString(dest, "");
  }
}

}  // namespace paths
