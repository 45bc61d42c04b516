/*
 * Sets up what the bridge tests observe. The exports of the test modules all lead to one recorder,
 * which stores its arguments through the global seen pointer, set and cleared by the fixture. The
 * spy kernel answers two lookups with its own far addresses; calls to them are logged and then
 * passed to the real procedures.
 */
#include "bridge_fixture.h"

namespace bridge_test {

// Record is a plain function that gets no test object, so it reaches the running test through this
// pointer; it is null between tests.
Seen* seen = nullptr;

namespace {

using machine::win32::Args;
using machine::win32::Env;
using machine::win32::Export;
using machine::win32::ModuleDef;

uint32_t Record(Env&, Args args) {
  // The arguments are those of the last call only, while calls adds up.
  seen->args.clear();
  for (uint32_t i = 0; i < args.size(); ++i) seen->args.push_back(args[i]);
  ++seen->calls;
  return kResult;
}

// Names for the three lookups, and procedures of the templates the tests call.
constexpr Export kTestMod[] = {
    {"Plain", "", Record},          {"_Plain@0", "", Record},      {"PlainA", "", Record},
    {"_Decorated@8", "ii", Record}, {"SuffixA", "p", Record},      {"None", "", Record},
    {"PI", "pi", Record},           {"WI", "wi", Record},          {"W", "w", Record},
    {"Six", "wppppi", Record},      {"Ten", "ppppiipppp", Record},
};
constexpr Export kOther[] = {
    {"Other", "", Record},
};

void RegisterTestModules(machine::kernel16::Module32Table& modules) {
  modules.Register(ModuleDef{"testmod", kTestMod});
  modules.Register(ModuleDef{"other", kOther});
}

}  // namespace

machine::MachineConfig Config(machine::System system, machine::FaultPlan faults) {
  machine::MachineConfig config;
  config.system = system;
  config.faults = std::move(faults);
  return config;
}

SpyKernel::SpyKernel(machine::Machine& m)
    : m_(m),
      inner_(m.kernel()),
      getProcAddress_(m.cpu().Register("spy GETPROCADDRESS32W", SpyGetProcAddress, this)),
      freeLibrary_(m.cpu().Register("spy FREELIBRARY32W", SpyFreeLibrary, this)) {}

FarProc SpyKernel::GetProcAddress(platform::HINSTANCE16 module, FarPtr name) {
  const FarProc real = inner_.GetProcAddress(module, name);
  // A missing export must stay nil, or the bridge would find a service the machine lacks.
  if (real.IsNil()) return real;
  const std::string text = m_.memory().ReadString(name);
  if (text == "GETPROCADDRESS32W") {
    realGetProcAddress_ = real;
    return getProcAddress_;
  }
  if (text == "FREELIBRARY32W") {
    realFreeLibrary_ = real;
    return freeLibrary_;
  }
  return real;
}

uint32_t SpyKernel::SpyGetProcAddress(void* self, platform::Cpu& cpu) {
  auto& spy = *static_cast<SpyKernel*>(self);
  spy.lookups.push_back(spy.m_.memory().ReadString(FarPtr(cpu.Slot(1))));
  return cpu.Jump(spy.realGetProcAddress_);
}

uint32_t SpyKernel::SpyFreeLibrary(void* self, platform::Cpu& cpu) {
  auto& spy = *static_cast<SpyKernel*>(self);
  // The name is read before the jump, while the reference about to be given back still holds the
  // module.
  spy.freed.emplace_back(spy.m_.modules32().ModuleNameAt(cpu.Slot(1)));
  return cpu.Jump(spy.realFreeLibrary_);
}

BridgeTest::BridgeTest(machine::MachineConfig config)
    : m_([&] {
        // dialogs_ is declared before m_, so it exists when its address goes into the machine's
        // configuration.
        config.dialogHost = &dialogs_;
        return config;
      }()),
      kernel_(m_),
      user_(m_.user()),
      bridge_(m_.memory(), m_.cpu(), m_.data(), m_.runtime(), kernel_, user_) {
  seen = &seen_;
  RegisterTestModules(m_.modules32());
}

BridgeTest::~BridgeTest() {
  seen = nullptr;
}

}  // namespace bridge_test
