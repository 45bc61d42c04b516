#include "bridge/bridge.h"

#include <cstring>

#include "platform/stack_frame.h"

namespace bridge {

using platform::FarProc;
using platform::FarPtr;

namespace {

constexpr int16_t kTableStep = 10;
constexpr int32_t kMaxParams = 32;
constexpr uint16_t kWorkBufferSize = 128;
// A name this long or longer leaves no room in the work buffer for the decorated form, or for
// the form with "A" appended.
constexpr int16_t kDecoratedNameLimit = 122;
constexpr int16_t kSuffixNameLimit = 126;

// The 32-bit slot k places above `frame`; k may be negative.
FarPtr SlotAt(FarPtr frame, int k) {
  return FarPtr(frame.Selector(), static_cast<uint16_t>(frame.Offset() + 4 * k));
}

}  // namespace

Bridge::Bridge(platform::Memory& memory, platform::Cpu& cpu, platform::DataSegment& data,
               platform::Runtime& runtime, platform::Kernel16& kernel, platform::User16& user)
    : memory_(memory),
      cpu_(cpu),
      data_(data),
      runtime_(runtime),
      kernel_(kernel),
      user_(user),
      call32_(cpu.Register("Call32", Call32Entry, this)),
      exitBridge_(cpu.Register("ExitBridge", ExitBridgeEntry, this)) {}

void Bridge::InitBridge() {
  ThunkServices = {};
  GetLastError32 = 0;
  GetCapture32 = 0;
  SavedExitHook = runtime_.ExitProc();
  runtime_.SetExitProc(exitBridge_);
}

uint32_t Bridge::CallService(FarProc service, uint32_t a) {
  cpu_.Push32(a);
  return cpu_.FarCall(service, 4);
}

uint32_t Bridge::CallService(FarProc service, uint32_t a, uint32_t b) {
  cpu_.Push32(a);
  cpu_.Push32(b);
  return cpu_.FarCall(service, 8);
}

uint32_t Bridge::CallService(FarProc service, uint32_t a, uint32_t b, uint32_t c) {
  cpu_.Push32(a);
  cpu_.Push32(b);
  cpu_.Push32(c);
  return cpu_.FarCall(service, 12);
}

// --- binding ------------------------------------------------------------------------------------

ProcId Bridge::BindProc32(FarPtr name, FarPtr module, FarPtr templ) {
  const uint8_t savedBindFailed = BindFailed;
  BindFailed = 1;
  const int16_t length = kernel_.lstrlen(templ);
  const ProcId failure = static_cast<int16_t>(~length);

  if (BridgeReady == 0) Bootstrap();
  if (BridgeReady == 0) return failure;
  if (ProcCount == ProcCapacity && !GrowTable()) return failure;

  ProcEntry entry{};
  entry.ParamCount = length;
  if (entry.ParamCount > kMaxParams) return failure;
  for (int16_t k = 0; k < length; ++k) {
    entry.PointerMask <<= 1;
    entry.WindowMask <<= 1;
    switch (memory_.Load<char>(templ + static_cast<uint32_t>(k))) {
      case 'p':
        entry.PointerMask |= 1;
        break;
      case 'w':
        entry.WindowMask |= 1;
        break;
      case 'i':
        break;
      default:
        return failure;
    }
  }

  entry.Module32 = CallService(ThunkServices.LoadLibraryEx32W, module.raw, 0, 0);
  if (entry.Module32 == 0) return failure;
  entry.ProcAddress32 = FindProc(name, entry.Module32, entry.ParamCount);
  if (entry.ProcAddress32 == 0) {
    CallService(ThunkServices.FreeLibrary32W, entry.Module32);
    return failure;
  }

  memory_.Store(ProcEntries + static_cast<uint32_t>(ProcCount) * sizeof(ProcEntry), entry);
  const ProcId id = ProcCount;
  ++ProcCount;
  BindFailed = savedBindFailed;
  return id;
}

void Bridge::Bootstrap() {
  const platform::HINSTANCE16 kernel = kernel_.LoadLibrary(data_.Literal("KERNEL"));
  if (kernel < 32) return;
  ThunkServices.CallProc32W = kernel_.GetProcAddress(kernel, data_.Literal("CALLPROC32W"));
  ThunkServices.FreeLibrary32W = kernel_.GetProcAddress(kernel, data_.Literal("FREELIBRARY32W"));
  ThunkServices.LoadLibraryEx32W =
      kernel_.GetProcAddress(kernel, data_.Literal("LOADLIBRARYEX32W"));
  ThunkServices.GetProcAddress32W =
      kernel_.GetProcAddress(kernel, data_.Literal("GETPROCADDRESS32W"));
  kernel_.FreeLibrary(kernel);

  const ThunkServiceAddresses& s = ThunkServices;
  if (!s.LoadLibraryEx32W.IsNil() && !s.GetProcAddress32W.IsNil() && !s.FreeLibrary32W.IsNil()) {
    const uint32_t kernel32 = CallService(s.LoadLibraryEx32W, data_.Literal("kernel32").raw, 0, 0);
    GetLastError32 = CallService(s.GetProcAddress32W, kernel32, data_.Literal("GetLastError").raw);
    CallService(s.FreeLibrary32W, kernel32);
  }
  if (!s.CallProc32W.IsNil() && !s.FreeLibrary32W.IsNil() && !s.LoadLibraryEx32W.IsNil() &&
      !s.GetProcAddress32W.IsNil() && GetLastError32 != 0) {
    BridgeReady = 1;
  }
}

// The table's block stays locked while the table lives. When growing fails, the block and its
// handle are kept and locked again where they are, and the capacity stays as it was, so every
// entry bound so far stays where its ProcId finds it and nothing is stored past the block.
bool Bridge::GrowTable() {
  if (ProcBlock == 0) {
    ProcBlock = kernel_.GlobalAlloc(platform::GMEM_MOVEABLE, kTableStep * sizeof(ProcEntry));
    ProcEntries = ProcBlock == 0 ? FarPtr() : kernel_.GlobalLock(ProcBlock);
    if (ProcEntries.IsNil()) {
      // An unlocked first block would be lost with its handle; the next binding starts anew.
      if (ProcBlock != 0) kernel_.GlobalFree(ProcBlock);
      ProcBlock = 0;
      return false;
    }
    ProcCapacity = kTableStep;
    return true;
  }

  kernel_.GlobalUnlock(ProcBlock);
  // A 16-bit signed product widened with its sign: past 1,630 entries it asks for a size that
  // no block can have.
  const auto size = static_cast<int16_t>((ProcCapacity + kTableStep) * sizeof(ProcEntry));
  const platform::HGLOBAL16 grown = kernel_.GlobalReAlloc(
      ProcBlock, static_cast<uint32_t>(static_cast<int32_t>(size)), platform::GMEM_MOVEABLE);
  if (grown != 0) {
    ProcBlock = grown;
    const FarPtr locked = kernel_.GlobalLock(ProcBlock);
    if (!locked.IsNil()) {
      ProcEntries = locked;
      ProcCapacity = static_cast<int16_t>(ProcCapacity + kTableStep);
      return true;
    }
  }
  // Lock the block again, moved or not. Should that fail as well, a block that did not move is
  // still where ProcEntries points; one that moved is found by the next growth.
  const FarPtr relocked = kernel_.GlobalLock(ProcBlock);
  if (!relocked.IsNil()) {
    ProcEntries = relocked;
  } else if (grown != 0) {
    ProcEntries = FarPtr();
  }
  return false;
}

uint32_t Bridge::FindProc(FarPtr name, uint32_t module32, int32_t paramCount) {
  uint32_t address = CallService(ThunkServices.GetProcAddress32W, module32, name.raw);
  if (address != 0) return address;

  const int16_t length = kernel_.lstrlen(name);
  platform::StackFrame frame(cpu_);
  const FarPtr work = frame.Local(kWorkBufferSize);
  if (length >= 0 && length < kDecoratedNameLimit) {
    // wvsprintf's argument list: the far pointer for %s, then the 16-bit value for %d.
    const FarPtr args = frame.Local(6);
    memory_.Store(args, name);
    memory_.Store(args + 4, static_cast<int16_t>(4 * paramCount));
    user_.wvsprintf(work, data_.Literal("_%s@%d"), args);
    address = CallService(ThunkServices.GetProcAddress32W, module32, work.raw);
    if (address != 0) return address;
  }
  if (length >= 0 && length < kSuffixNameLimit) {
    const auto n = static_cast<uint32_t>(length);
    char copy[kWorkBufferSize];
    memory_.Read(name, copy, n);
    memory_.Read(data_.Literal("A"), copy + n, 2);
    memory_.Write(work, copy, n + 2);
    address = CallService(ThunkServices.GetProcAddress32W, module32, work.raw);
  }
  return address;
}

// --- the exit hook ------------------------------------------------------------------------------

void Bridge::ExitBridge() {
  runtime_.SetExitProc(SavedExitHook);
  for (int16_t i = static_cast<int16_t>(ProcCount - 1); i >= 0; --i) {
    const FarPtr entry = ProcEntries + static_cast<uint32_t>(i) * sizeof(ProcEntry);
    CallService(ThunkServices.FreeLibrary32W,
                memory_.Load<uint32_t>(entry + offsetof(ProcEntry, Module32)));
  }
  if (ProcBlock != 0) {
    kernel_.GlobalUnlock(ProcBlock);
    kernel_.GlobalFree(ProcBlock);
  }
  ProcEntries = FarPtr();
  ProcBlock = 0;
  ProcCount = 0;
  ProcCapacity = 0;
}

uint32_t Bridge::ExitBridgeEntry(void* self, platform::Cpu& cpu) {
  static_cast<Bridge*>(self)->ExitBridge();
  cpu.ReturnFar(0);
  return 0;
}

// --- the call -----------------------------------------------------------------------------------

// At entry S0 holds the caller's return address and S1 the ProcId, with the arguments above.
uint32_t Bridge::Call32(platform::Cpu& cpu) {
  platform::Words block = cpu.Reserve(2, 2);  // S-2 to S1, one check for the whole block
  const auto procId = static_cast<int32_t>(block.Get(3));
  if (procId < 0) [[unlikely]] {
    return Call32Failed(procId);
  }
  block.Set(0, block.Get(2));  // the return address, two slots lower
  const uint32_t windowMask = WriteHead(block.From(1));
  if (windowMask != 0) [[unlikely]] {
    return ConvertWindowArgsAndJump(windowMask);
  }
  // No return address of its own: CALLPROC32W returns through the copied one into the caller.
  return cpu.Jump(ThunkServices.CallProc32W);
}

uint32_t Bridge::ConvertWindowArgsAndJump(uint32_t windowMask) {
  ConvertWindowArgs(cpu_.SlotAddress(2), windowMask);
  return cpu_.Jump(ThunkServices.CallProc32W);
}

uint32_t Bridge::Call32Entry(void* self, platform::Cpu& cpu) {
  return static_cast<Bridge*>(self)->Call32(cpu);
}

uint32_t Bridge::Call32Failed(int32_t procId) {
  cpu_.Drop(8);  // the two slots Call32 took, nothing reshaped: the stack as the caller left it
  const int16_t answer =
      user_.MessageBox(0, data_.Literal("Error calling 32 bit function, continue?"),
                       data_.Literal("Call32"), platform::MB_YESNO | platform::MB_ICONQUESTION);
  if (answer == platform::IDNO) runtime_.Halt(1);
  DropBytes = static_cast<uint16_t>((0u - static_cast<uint32_t>(procId)) * 4);
  SavedReturn = FarPtr(cpu_.Pop32());
  cpu_.Drop(DropBytes);
  cpu_.ReturnTo(SavedReturn);
  return 0;
}

void Bridge::TranslateArgs(FarPtr frame) {
  ConvertWindowArgs(frame, WriteHead(memory_.WordsAt(SlotAt(frame, -1), 3)));
}

uint32_t Bridge::WriteHead(platform::Words head) {
  const auto index = static_cast<uint16_t>(head.Get(2));
  const platform::Words entry = memory_.RecordWords(ProcEntries, index, sizeof(ProcEntry) / 4);
  const uint32_t address = entry.Get(offsetof(ProcEntry, ProcAddress32) / 4);
  const uint32_t pointerMask = entry.Get(offsetof(ProcEntry, PointerMask) / 4);
  const uint32_t count = entry.Get(offsetof(ProcEntry, ParamCount) / 4);
  const uint32_t windowMask = entry.Get(offsetof(ProcEntry, WindowMask) / 4);
  // Apart: CALLPROC32W reads the slots one by one.
  head.SetApart(2, address);
  head.SetApart(1, pointerMask);
  head.SetApart(0, count);
  return windowMask;
}

void Bridge::ConvertWindowArgs(FarPtr frame, uint32_t windowMask) {
  for (int slot = 2; windowMask != 0; windowMask >>= 1, ++slot) {
    if ((windowMask & 1) != 0) ConvertWindowHandle(SlotAt(frame, slot));
  }
}

void Bridge::ConvertWindowHandle(FarPtr arg) {
  const auto value = memory_.Load<uint32_t>(arg);
  if ((value >> 16) != 0) return;
  const auto window = static_cast<platform::HWND16>(value);
  if (window != 0 && !user_.IsWindow(window)) return;

  if (GetCapture32 == 0) {
    const uint32_t user32 =
        CallService(ThunkServices.LoadLibraryEx32W, data_.Literal("user32").raw, 0, 0);
    if (user32 != 0) {
      GetCapture32 =
          CallService(ThunkServices.GetProcAddress32W, user32, data_.Literal("GetCapture").raw);
      CallService(ThunkServices.FreeLibrary32W, user32);
    }
    if (GetCapture32 == 0) return;
  }
  if (window == 0) return;

  const platform::HWND16 previous = user_.SetCapture(window);
  const uint32_t window32 = CallService(ThunkServices.CallProc32W, GetCapture32, 0, 0);
  if (previous != 0) {
    user_.SetCapture(previous);
  } else {
    user_.ReleaseCapture();
  }
  if (window32 != 0) memory_.Store(arg, window32);
}

}  // namespace bridge
