// KERNEL's four generic-thunk services, as far code on the machine's code segment. They take
// their arguments as 32-bit slots pushed first to last, remove them, and return 32 bits:
//   LOADLIBRARYEX32W(lpszLibFile, hFile, dwFlags), GETPROCADDRESS32W(hModule, lpszProc),
//   FREELIBRARY32W(hModule), CALLPROC32W(p1 ... pn, lpProcAddress32, fAddressConvert, cParams).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "machine/kernel16/module32_table.h"
#include "machine/kernel16/relay_trace.h"
#include "platform/cpu.h"
#include "platform/memory.h"

namespace machine::kernel16 {

class ThunkServices {
 public:
  // Registers the four services with `cpu`. `trace`, when not null, gets the relay trace.
  ThunkServices(platform::Memory& memory, platform::Cpu& cpu, Module32Table& modules,
                std::FILE* trace);
  ThunkServices(const ThunkServices&) = delete;
  ThunkServices& operator=(const ThunkServices&) = delete;

  platform::FarProc CallProc32W() const { return callProc32W_; }
  platform::FarProc FreeLibrary32W() const { return freeLibrary32W_; }
  platform::FarProc GetProcAddress32W() const { return getProcAddress32W_; }
  platform::FarProc LoadLibraryEx32W() const { return loadLibraryEx32W_; }
  // The relay trace starts, to `trace`, with the next call; false when one runs already.
  bool StartTrace(std::FILE* trace);
  // The relay trace's lines held so far go to its file.
  void FlushTrace() {
    if (trace_) trace_->Flush();
  }

 private:
  static uint32_t CallProc32(void* self, platform::Cpu& cpu);
  static uint32_t TracedCallProc32(void* self, platform::Cpu& cpu);
  static uint32_t LoadLibraryEx32(void* self, platform::Cpu& cpu);
  static uint32_t GetProcAddress32(void* self, platform::Cpu& cpu);
  static uint32_t FreeLibrary32(void* self, platform::Cpu& cpu);

  // A call whose head has been checked: the procedure takes the count it was given and the
  // 32-bit environment is there.
  struct Call {
    const win32::Export* procedure;
    win32::Env* env;
    uint32_t count;
    uint32_t convertMask;  // bit k for argument slot k, pn first as they lie
    uint32_t procAddress;
  };
  static win32::Args ArgsOf(platform::Words args) {
    return win32::Args(args.HostAddress(), args.size());
  }

  // The call of a procedure with pointers to translate, apart: its translation needs registers
  // that a call without one would otherwise save and restore too.
  [[gnu::noinline]] static uint32_t TranslatedCall(const platform::Memory& memory,
                                                   const win32::Export* procedure, win32::Env& env,
                                                   uint32_t convertMask, platform::Words args);
  [[gnu::always_inline]] inline Call CheckedCall(const platform::Cpu& cpu) const;
  // The fault of a call no system could make: no procedure at the address, a count it does not
  // take, or no 32-bit environment; read again from the slots.
  [[noreturn, gnu::cold, gnu::noinline]] void BadCall() const;

  platform::Memory& memory_;
  platform::Cpu& cpu_;
  Module32Table& modules_;
  std::unique_ptr<RelayTrace> trace_;  // none without a trace file
  platform::FarProc callProc32W_, freeLibrary32W_, getProcAddress32W_, loadLibraryEx32W_;
};

}  // namespace machine::kernel16
