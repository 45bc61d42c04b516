#include "machine/kernel16/thunk_services.h"

#include <string>
#include <vector>

#include "machine/kernel16/relay_trace.h"
#include "platform/fault.h"

namespace machine::kernel16 {
namespace {

constexpr uint32_t kFirstArgSlot = 4;  // pn, above cParams, fAddressConvert, lpProcAddress32

// A name argument; nil or an ordinal (selector 0) names nothing.
bool ReadName(const platform::Memory& memory, uint32_t farName, std::string& name) {
  const platform::FarPtr p(farName);
  if (p.Selector() == 0) return false;
  name = memory.ReadString(p);
  return true;
}

}  // namespace

ThunkServices::ThunkServices(platform::Memory& memory, platform::Cpu& cpu, Module32Table& modules,
                             std::FILE* trace)
    : memory_(memory),
      cpu_(cpu),
      modules_(modules),
      trace_(trace != nullptr ? std::make_unique<RelayTrace>(trace) : nullptr),
      // With a trace, every call takes the path that logs it; without, no call tests for one.
      callProc32W_(
          cpu.Register("CALLPROC32W", trace != nullptr ? TracedCallProc32 : CallProc32, this)),
      freeLibrary32W_(cpu.Register("FREELIBRARY32W", FreeLibrary32, this)),
      getProcAddress32W_(cpu.Register("GETPROCADDRESS32W", GetProcAddress32, this)),
      loadLibraryEx32W_(cpu.Register("LOADLIBRARYEX32W", LoadLibraryEx32, this)) {}

bool ThunkServices::StartTrace(std::FILE* trace) {
  if (trace_ || trace == nullptr) return false;
  trace_ = std::make_unique<RelayTrace>(trace);
  cpu_.Reroute(callProc32W_, TracedCallProc32);
  return true;
}

uint32_t ThunkServices::LoadLibraryEx32(void* self, platform::Cpu& cpu) {
  auto& t = *static_cast<ThunkServices*>(self);
  std::string name;
  const uint32_t module = ReadName(t.memory_, cpu.Slot(3), name) ? t.modules_.Load(name) : 0;
  cpu.ReturnFar(12);
  return module;
}

uint32_t ThunkServices::GetProcAddress32(void* self, platform::Cpu& cpu) {
  auto& t = *static_cast<ThunkServices*>(self);
  std::string name;
  const uint32_t address =
      ReadName(t.memory_, cpu.Slot(1), name) ? t.modules_.ProcAddress(cpu.Slot(2), name) : 0;
  cpu.ReturnFar(8);
  return address;
}

uint32_t ThunkServices::FreeLibrary32(void* self, platform::Cpu& cpu) {
  auto& t = *static_cast<ThunkServices*>(self);
  const bool freed = t.modules_.Free(cpu.Slot(1));
  cpu.ReturnFar(4);
  return freed ? 1 : 0;
}

// Slots at entry: S0 the return address, S1 cParams, S2 fAddressConvert, S3 lpProcAddress32,
// S4 pn ... S(3+n) p1.
uint32_t ThunkServices::CallProc32(void* self, platform::Cpu& cpu) {
  auto& t = *static_cast<ThunkServices*>(self);
  const Call call = t.CheckedCall(cpu);
  // The slots go before the procedure runs, so that it returns straight into the caller. It
  // still finds its arguments where they lie: the 32-bit side cannot reach the 16-bit stack (its
  // Env holds no Cpu).
  const platform::Words args = cpu.ReturnFarKeeping(kFirstArgSlot, call.count);
  if (call.convertMask != 0) {
    // The Cpu's memory, not the member: the Cpu is live here anyway, `t` then is not.
    return TranslatedCall(cpu.memory(), call.procedure, *call.env, call.convertMask, args);
  }
  return call.procedure->function(*call.env, ArgsOf(args));
}

uint32_t ThunkServices::TranslatedCall(const platform::Memory& memory,
                                       const win32::Export* procedure, win32::Env& env,
                                       uint32_t convertMask, platform::Words args) {
  memory.TranslateWords(args, convertMask);
  return procedure->function(env, ArgsOf(args));
}

uint32_t ThunkServices::TracedCallProc32(void* self, platform::Cpu& cpu) {
  auto& t = *static_cast<ThunkServices*>(self);
  const Call call = t.CheckedCall(cpu);
  const uint32_t count = call.count;
  const platform::Words words = cpu.ReturnFarKeeping(kFirstArgSlot, count);
  const win32::Args args = ArgsOf(words);
  std::vector<uint32_t> pushed(count), translated(count);
  for (uint32_t i = 0; i < count; ++i) pushed[i] = args[i];
  t.memory_.TranslateWords(words, call.convertMask);
  for (uint32_t i = 0; i < count; ++i) translated[i] = args[i];
  const uint32_t result = call.procedure->function(*call.env, args);
  t.trace_->Write(
      t.memory_, RelayCall{t.modules_.ModuleNameAt(call.procAddress), call.procedure, pushed.data(),
                           translated.data(), count, call.convertMask, result});
  return result;
}

ThunkServices::Call ThunkServices::CheckedCall(const platform::Cpu& cpu) const {
  const platform::Words head = cpu.SlotWords(1, 3);
  const uint32_t count = head.Get(0), convertMask = head.Get(1), procAddress = head.Get(2);
  const win32::Export* procedure = modules_.ExportAt(procAddress);
  win32::Env* env = modules_.Env();
  if (procedure == nullptr || procedure->kinds.size() != count || env == nullptr) [[unlikely]] {
    BadCall();
  }
  return Call{procedure, env, count, convertMask, procAddress};
}

void ThunkServices::BadCall() const {
  const uint32_t count = cpu_.Slot(1), procAddress = cpu_.Slot(3);
  const win32::Export* procedure = modules_.ExportAt(procAddress);
  if (procedure == nullptr) {
    platform::RaiseFault("CALLPROC32W: no 32-bit procedure at " + Hex32(procAddress));
  }
  if (procedure->kinds.size() != count) {
    platform::RaiseFault("CALLPROC32W: " + std::string(modules_.ModuleNameAt(procAddress)) + "!" +
                         std::string(procedure->name) + " takes " +
                         std::to_string(procedure->kinds.size()) + " arguments, called with " +
                         std::to_string(count));
  }
  platform::RaiseFault("CALLPROC32W: the machine has no 32-bit environment");
}

}  // namespace machine::kernel16
