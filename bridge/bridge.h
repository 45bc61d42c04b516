// The 32-bit call bridge: finds KERNEL's generic-thunk services, binds 32-bit procedures by
// name, module and argument template into one table in a locked global-heap block, and is the
// one entry (Call32) through which every bound procedure is called. At program end its exit
// hook gives back every module reference and the table's block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/typed_entry.h"
#include "platform/cpu.h"
#include "platform/data_segment.h"
#include "platform/far_ptr.h"
#include "platform/kernel16.h"
#include "platform/memory.h"
#include "platform/runtime.h"
#include "platform/task.h"
#include "platform/user16.h"

namespace bridge {

#pragma pack(push, 1)
// One binding, as it lies in the table's block.
struct ProcEntry {
  uint32_t Module32;       // this binding's own module reference
  uint32_t ProcAddress32;  // 32-bit procedure address
  uint32_t PointerMask;    // bit L-1-k set when template letter k is 'p'
  uint32_t WindowMask;     // bit L-1-k set when template letter k is 'w'
  int32_t ParamCount;      // the template's length, 0 to 32
};
#pragma pack(pop)
static_assert(sizeof(ProcEntry) == 20);
static_assert(offsetof(ProcEntry, Module32) == 0 && offsetof(ProcEntry, ProcAddress32) == 4);
static_assert(offsetof(ProcEntry, PointerMask) == 8 && offsetof(ProcEntry, WindowMask) == 12);
static_assert(offsetof(ProcEntry, ParamCount) == 16);

// KERNEL's four generic-thunk services; nil where not found.
struct ThunkServiceAddresses {
  platform::FarProc CallProc32W;
  platform::FarProc FreeLibrary32W;
  platform::FarProc GetProcAddress32W;
  platform::FarProc LoadLibraryEx32W;
};

class Bridge {
 public:
  // What the bridge reaches of its platform. Call32 and ExitBridge are registered as far code
  // here; everything else starts at zero.
  Bridge(platform::Memory& memory, platform::Cpu& cpu, platform::DataSegment& data,
         platform::Runtime& runtime, platform::Kernel16& kernel, platform::User16& user);
  explicit Bridge(const platform::Task& task)
      : Bridge(task.memory, task.cpu, task.data, task.runtime, task.kernel, task.user) {}
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Clears the service addresses and installs ExitBridge as the program's exit hook.
  void InitBridge();
  // Binds the procedure named by the zero-terminated strings at `name`, `module` and `templ`
  // (letters 'p', 'i', 'w'); its ProcId, or -(L + 1) for a template of L letters on failure.
  ProcId BindProc32(platform::FarPtr name, platform::FarPtr module, platform::FarPtr templ);
  // The far code address every typed entry points at.
  platform::FarProc Call32Address() const { return call32_; }
  // The exit hook InitBridge installs; far-called by the runtime at program end.
  platform::FarProc ExitBridgeAddress() const { return exitBridge_; }

  // The steps of Call32, public so that each can be driven on its own.
  // `frame` is the far address of slot S0 of a block being reshaped for CALLPROC32W.
  void TranslateArgs(platform::FarPtr frame);
  // Converts the 16-bit window handle in the 32-bit slot at `arg` in place, when it can.
  void ConvertWindowHandle(platform::FarPtr arg);
  // Gives back every module reference, last binding first, and frees the table's block.
  void ExitBridge();

  // --- state, program-wide, zero when made ------------------------------------------------------
  ThunkServiceAddresses ThunkServices{};
  uint32_t GetLastError32 = 0;
  uint32_t GetCapture32 = 0;
  uint16_t BridgeReady = 0;
  uint8_t BindFailed = 0;
  int16_t ProcCount = 0;
  int16_t ProcCapacity = 0;
  platform::FarPtr ProcEntries;
  platform::HGLOBAL16 ProcBlock = 0;
  platform::FarProc SavedExitHook;
  // Used only on Call32's error path.
  platform::FarPtr SavedReturn;
  uint16_t DropBytes = 0;

 private:
  [[gnu::always_inline]] inline uint32_t Call32(platform::Cpu& cpu);
  [[gnu::noinline, gnu::cold]] uint32_t Call32Failed(int32_t procId);
  // Writes ParamCount, PointerMask and ProcAddress32 of the ProcId's entry over S-1, S0 and S1
  // (`head`, the ProcId in S1); gives the entry's WindowMask.
  [[gnu::always_inline]] inline uint32_t WriteHead(platform::Words head);
  // Converts the `w` slots of the block whose S0 is at `frame`: bit 0 of the mask for S2, bit 1
  // for S3, ...
  void ConvertWindowArgs(platform::FarPtr frame, uint32_t windowMask);
  // The rest of Call32 for a procedure with `w` arguments, kept off the common path.
  [[gnu::noinline]] uint32_t ConvertWindowArgsAndJump(uint32_t windowMask);
  void Bootstrap();
  bool GrowTable();
  uint32_t FindProc(platform::FarPtr name, uint32_t module32, int32_t paramCount);
  // A far call of a thunk service with its arguments pushed first to last.
  uint32_t CallService(platform::FarProc service, uint32_t a);
  uint32_t CallService(platform::FarProc service, uint32_t a, uint32_t b);
  uint32_t CallService(platform::FarProc service, uint32_t a, uint32_t b, uint32_t c);

  static uint32_t Call32Entry(void* self, platform::Cpu& cpu);
  static uint32_t ExitBridgeEntry(void* self, platform::Cpu& cpu);

  platform::Memory& memory_;
  platform::Cpu& cpu_;
  platform::DataSegment& data_;
  platform::Runtime& runtime_;
  platform::Kernel16& kernel_;
  platform::User16& user_;
  platform::FarProc call32_;
  platform::FarProc exitBridge_;
};

}  // namespace bridge
