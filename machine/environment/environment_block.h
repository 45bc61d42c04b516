// The task's environment block: a segment of task memory holding "NAME=value\0...\0\0", made
// from the machine's environment when the task starts. The 16-bit DOS services search it.
#pragma once

#include <string_view>

#include "machine/environment/environment.h"
#include "machine/memory/address_space.h"
#include "machine/text/code_page.h"

namespace machine::environment {

class EnvironmentBlock {
 public:
  // Variables that would take the block past one segment (64 KiB) are left out. The block is in
  // the ANSI page of `codePage`, as the task reads it.
  EnvironmentBlock(memory::AddressSpace& space, const Environment& environment,
                   const text::CodePage& codePage = text::CodePage::Utf8());
  ~EnvironmentBlock();
  EnvironmentBlock(const EnvironmentBlock&) = delete;
  EnvironmentBlock& operator=(const EnvironmentBlock&) = delete;

  platform::FarPtr Start() const { return start_; }

  // The text after "=" of the first entry whose name equals `name` without regard to case, as the
  // block reads now in task memory; nil when absent or `name` is empty. A block the task has
  // damaged so that it runs past its segment faults.
  platform::FarPtr ValueOf(const platform::Memory& memory, std::string_view name) const;

 private:
  memory::AddressSpace& space_;
  platform::FarPtr start_;
};

}  // namespace machine::environment
