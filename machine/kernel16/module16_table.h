// The 16-bit modules of the system (KERNEL, USER, ...): each with a usage count and its exports
// as far code addresses, found by name without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/far_ptr.h"

namespace machine::kernel16 {

struct Export16 {
  std::string name;
  platform::FarProc address;
};

class Module16Table {
 public:
  // A system module, loaded from the start with a usage count of 1 that no FreeLibrary takes.
  platform::HINSTANCE16 Add(std::string name, std::vector<Export16> exports);

  // The handle of the module named `name` (with or without ".exe" or ".dll"), its usage count
  // raised; 0 when there is none.
  platform::HINSTANCE16 Load(std::string_view name);
  // The export's address, nil when the handle or the name is unknown.
  platform::FarProc ProcAddress(platform::HINSTANCE16 module, std::string_view name) const;
  void Free(platform::HINSTANCE16 module);

  uint32_t UsageCount(std::string_view name) const;

 private:
  struct Module {
    std::string name;
    std::vector<Export16> exports;
    uint32_t usage = 1;
  };
  static constexpr platform::HINSTANCE16 kFirstHandle = 0x0107;
  static constexpr platform::HINSTANCE16 kHandleStep = 0x0010;

  Module* ByHandle(platform::HINSTANCE16 handle);
  const Module* ByHandle(platform::HINSTANCE16 handle) const;
  const Module* ByName(std::string_view name) const;

  std::vector<Module> modules_;
};

}  // namespace machine::kernel16
