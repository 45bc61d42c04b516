#include "machine/environment/environment_block.h"

#include <string>

#include "platform/fault.h"

namespace machine::environment {

EnvironmentBlock::EnvironmentBlock(memory::AddressSpace& space, const Environment& environment,
                                   const text::CodePage& codePage)
    : space_(space) {
  constexpr size_t kSegment = 0x10000;
  std::string text;
  for (const Variable& v : environment.Variables()) {
    const std::string entry = codePage.ToAnsi(v.name + "=" + v.value);
    if (text.size() + entry.size() + 2 > kSegment) continue;
    text += entry;
    text.push_back('\0');
  }
  text.push_back('\0');
  start_ = space_.AllocateSegment(static_cast<uint32_t>(text.size()), platform::SegmentKind::Data);
  if (start_.IsNil()) platform::RaiseFault("no memory for the task's environment block");
  space_.View().Write(start_, text.data(), static_cast<uint32_t>(text.size()));
}

EnvironmentBlock::~EnvironmentBlock() {
  space_.FreeSegment(start_.Selector());
}

platform::FarPtr EnvironmentBlock::ValueOf(const platform::Memory& memory,
                                           std::string_view name) const {
  if (name.empty()) return platform::FarPtr();
  for (platform::FarPtr entry = start_;;) {
    const std::string text = memory.ReadString(entry);
    if (text.empty()) return platform::FarPtr();
    if (text.size() > name.size() && text[name.size()] == '=' &&
        NamesEqual(std::string_view(text).substr(0, name.size()), name)) {
      return entry + static_cast<uint32_t>(name.size() + 1);
    }
    const uint32_t next = entry.Offset() + static_cast<uint32_t>(text.size()) + 1;
    if (next > 0xFFFF) return platform::FarPtr();  // the last entry filled the segment
    entry = platform::FarPtr(entry.Selector(), static_cast<uint16_t>(next));
  }
}

}  // namespace machine::environment
