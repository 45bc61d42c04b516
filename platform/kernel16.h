// The 16-bit Windows KERNEL services the program calls, and the names of KERNEL's four
// generic-thunk services, which are found with GetProcAddress and reached by far calls.
//
// The thunk services take their arguments as 32-bit slots pushed first to last (the callee
// removes them) and return a 32-bit result:
//   LOADLIBRARYEX32W(lpszLibFile: far string, hFile: 32, dwFlags: 32) -> 32-bit module handle
//   GETPROCADDRESS32W(hModule: 32, lpszProc: far string) -> 32-bit procedure address, 0 missing
//   FREELIBRARY32W(hModule: 32) -> nonzero on success
//   CALLPROC32W(p1 ... pn, lpProcAddress32, fAddressConvert, cParams) -> the procedure's result;
//     bit k of fAddressConvert marks argument p(n-k) as a far pointer to translate.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"

namespace platform {

inline constexpr uint16_t GMEM_FIXED = 0x0000;
inline constexpr uint16_t GMEM_MOVEABLE = 0x0002;
inline constexpr uint16_t GMEM_ZEROINIT = 0x0040;

inline constexpr uint32_t WF_PMODE = 0x0001;
inline constexpr uint32_t WF_CPU386 = 0x0004;
inline constexpr uint32_t WF_ENHANCED = 0x0020;
inline constexpr uint32_t WF_WINNT = 0x4000;

class Kernel16 {
 public:
  virtual ~Kernel16() = default;

  // A module handle of 32 or more, or an error code below 32.
  virtual HINSTANCE16 LoadLibrary(FarPtr moduleName) = 0;
  // The far address of an export, nil when the module has no such export.
  virtual FarProc GetProcAddress(HINSTANCE16 module, FarPtr procName) = 0;
  virtual void FreeLibrary(HINSTANCE16 module) = 0;

  // Global heap: movable blocks with lock counts. A re-allocation may move a block, so its old
  // far pointers are dead and it must be locked again.
  virtual HGLOBAL16 GlobalAlloc(uint16_t flags, uint32_t size) = 0;                     // 0: failed
  virtual HGLOBAL16 GlobalReAlloc(HGLOBAL16 block, uint32_t size, uint16_t flags) = 0;  // 0: failed
  virtual FarPtr GlobalLock(HGLOBAL16 block) = 0;     // nil: failed
  virtual bool GlobalUnlock(HGLOBAL16 block) = 0;     // true while still locked
  virtual HGLOBAL16 GlobalFree(HGLOBAL16 block) = 0;  // 0 on success, else the handle

  virtual int16_t lstrlen(FarPtr text) = 0;
  virtual uint32_t GetWinFlags() = 0;
  // Above 31 when the program started, else an error code.
  virtual uint16_t WinExec(FarPtr commandLine, uint16_t showCommand) = 0;
};

}  // namespace platform
