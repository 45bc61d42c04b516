// Faults a test can inject into the machine, to drive the program down its failure paths.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace machine {

// Lets `skip` calls succeed, then fails the next `times` calls (all of them by default).
struct FailPoint {
  uint32_t skip = UINT32_MAX;
  uint32_t times = UINT32_MAX;

  static FailPoint Never() { return {}; }
  static FailPoint Always() { return {0}; }
  static FailPoint After(uint32_t successes, uint32_t failures = UINT32_MAX) {
    return {successes, failures};
  }
  // Counts one call; true when it is to fail.
  bool Hit() {
    if (skip != 0) {
      if (skip != UINT32_MAX) --skip;
      return false;
    }
    if (times == 0) return false;
    if (times != UINT32_MAX) --times;
    return true;
  }
};

struct FaultPlan {
  // KERNEL exports that are missing, e.g. "CALLPROC32W".
  std::set<std::string> missingKernelExports;
  // 32-bit exports that are missing, as "module!Name", e.g. "kernel32!GetVersionExA".
  std::set<std::string> missingWin32Exports;
  FailPoint loadLibrary16;    // KERNEL's LoadLibrary gives error 2
  FailPoint loadLibraryEx32;  // LOADLIBRARYEX32W gives 0
  FailPoint globalAlloc;
  FailPoint globalReAlloc;
  FailPoint globalLock;
};

}  // namespace machine
