#include "machine/kernel16/thunk_services.h"

#include <bit>
#include <string>
#include <vector>

#include "machine/kernel16/relay_trace.h"
#include "platform/fault.h"

namespace machine::kernel16 {
namespace {

constexpr uint32_t kFirstArgSlot = 4;  // pn, above cParams, fAddressConvert, lpProcAddress32

std::string Hex(uint32_t value) {
  char text[12];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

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
      trace_(trace),
      callProc32W_(cpu.Register("CALLPROC32W", CallProc32, this)),
      freeLibrary32W_(cpu.Register("FREELIBRARY32W", FreeLibrary32, this)),
      getProcAddress32W_(cpu.Register("GETPROCADDRESS32W", GetProcAddress32, this)),
      loadLibraryEx32W_(cpu.Register("LOADLIBRARYEX32W", LoadLibraryEx32, this)) {}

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
  if (t.trace_ != nullptr) [[unlikely]] {
    return t.TracedCall();
  }
  const uint32_t count = cpu.Slot(1), procAddress = cpu.Slot(3);
  const win32::Export* procedure = t.modules_.ExportAt(procAddress);
  win32::Env* env = t.modules_.Env();
  if (procedure == nullptr || procedure->kinds.size() != count || env == nullptr) [[unlikely]] {
    t.BadCall(procAddress, count);
  }
  const uint8_t* lowest = t.TranslateArgs(count, cpu.Slot(2));
  const uint32_t result = procedure->function(*env, win32::Args(lowest, count));
  cpu.ReturnFar(4 * (count + 3));
  return result;
}

uint32_t ThunkServices::TracedCall() {
  const uint32_t count = cpu_.Slot(1), convertMask = cpu_.Slot(2), procAddress = cpu_.Slot(3);
  const win32::Export* procedure = modules_.ExportAt(procAddress);
  win32::Env* env = modules_.Env();
  if (procedure == nullptr || procedure->kinds.size() != count || env == nullptr) {
    BadCall(procAddress, count);
  }
  std::vector<uint32_t> pushed(count), translated(count);
  for (uint32_t i = 0; i < count; ++i) pushed[i] = cpu_.Slot(static_cast<int>(3 + count - i));
  const win32::Args args(TranslateArgs(count, convertMask), count);
  for (uint32_t i = 0; i < count; ++i) translated[i] = args[i];
  const uint32_t result = procedure->function(*env, args);
  cpu_.ReturnFar(4 * (count + 3));
  WriteRelayLine(trace_, memory_,
                 RelayCall{modules_.ModuleNameAt(procAddress), procedure, pushed.data(),
                           translated.data(), count, convertMask, result});
  return result;
}

void ThunkServices::BadCall(uint32_t procAddress, uint32_t count) const {
  const win32::Export* procedure = modules_.ExportAt(procAddress);
  if (procedure == nullptr) {
    platform::RaiseFault("CALLPROC32W: no 32-bit procedure at " + Hex(procAddress));
  }
  if (procedure->kinds.size() != count) {
    platform::RaiseFault("CALLPROC32W: " + std::string(modules_.ModuleNameAt(procAddress)) + "!" +
                         std::string(procedure->name) + " takes " +
                         std::to_string(procedure->kinds.size()) + " arguments, called with " +
                         std::to_string(count));
  }
  platform::RaiseFault("CALLPROC32W: the machine has no 32-bit environment");
}

uint8_t* ThunkServices::TranslateArgs(uint32_t count, uint32_t convertMask) {
  if (count == 0) return nullptr;
  // The first argument, in the highest slot, must lie in the stack; then all of them do.
  cpu_.Slot(static_cast<int>(3 + count));
  uint8_t* lowest =
      memory_.HostPointer(memory_.DescriptorOf(cpu_.SS()).base + cpu_.SP() + 4 * kFirstArgSlot);
  // Bit k marks the argument in the k-th slot from the lowest; bits past the arguments mean
  // nothing.
  for (uint32_t mask = count < 32 ? convertMask & ((1u << count) - 1) : convertMask; mask != 0;
       mask &= mask - 1) {
    uint8_t* slot = lowest + 4 * std::countr_zero(mask);
    uint32_t value;
    std::memcpy(&value, slot, 4);
    if (value != 0) value = memory_.Translate(platform::FarPtr(value), 0);
    std::memcpy(slot, &value, 4);
  }
  return lowest;
}

}  // namespace machine::kernel16
