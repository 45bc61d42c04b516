/*
 * Answers the 16-bit KERNEL calls by reading far-pointer arguments out of machine memory and
 * passing plain strings to the module table or the WinExec handler. Construction registers the
 * thunk services with the Cpu first, because their far addresses go into KERNEL's export list when
 * the profile has them. The fault plan can make a library load fail or hide an export before the
 * module table is asked.
 */
#include "machine/kernel16/kernel.h"

#include <vector>

#include "machine/kernel16/names.h"

namespace machine::kernel16 {
namespace {

constexpr platform::HINSTANCE16 ERROR_FILE_NOT_FOUND16 = 2;

}  // namespace

Kernel::Kernel(platform::Memory& memory, platform::Cpu& cpu, GlobalHeap& heap,
               Module32Table& modules32, FaultPlan& faults, const Profile& profile,
               std::FILE* trace)
    : memory_(memory),
      heap_(heap),
      faults_(faults),
      profile_(profile),
      thunks_(memory, cpu, modules32, trace) {
  std::vector<Export16> kernelExports;
  if (profile.thunkServices) {
    kernelExports = {{"CALLPROC32W", thunks_.CallProc32W()},
                     {"FREELIBRARY32W", thunks_.FreeLibrary32W()},
                     {"GETPROCADDRESS32W", thunks_.GetProcAddress32W()},
                     {"LOADLIBRARYEX32W", thunks_.LoadLibraryEx32W()}};
  }
  // Handles follow the order of these calls: KERNEL gets 0x0107 and USER 0x0117.
  modules_.Add("KERNEL", std::move(kernelExports));
  modules_.Add("USER", {});
}

platform::HINSTANCE16 Kernel::LoadLibrary(platform::FarPtr moduleName) {
  if (faults_.loadLibrary16.Hit() || moduleName.IsNil()) return ERROR_FILE_NOT_FOUND16;
  const platform::HINSTANCE16 module = modules_.Load(memory_.ReadString(moduleName));
  // The table's 0 for an unknown name becomes error 2, which lies below the first module handle
  // and so cannot be mistaken for one.
  return module != 0 ? module : ERROR_FILE_NOT_FOUND16;
}

platform::FarProc Kernel::GetProcAddress(platform::HINSTANCE16 module, platform::FarPtr procName) {
  // A name with selector 0 is an ordinal; the system's modules export by name only.
  if (procName.Selector() == 0) return platform::FarProc();
  const std::string name = memory_.ReadString(procName);
  // The module is not compared, so a listed name is hidden whichever handle the caller passes.
  for (const std::string& missing : faults_.missingKernelExports)
    if (NamesEqual(missing, name)) return platform::FarProc();
  return modules_.ProcAddress(module, name);
}

void Kernel::FreeLibrary(platform::HINSTANCE16 module) {
  modules_.Free(module);
}

int16_t Kernel::lstrlen(platform::FarPtr text) {
  if (text.IsNil()) return 0;
  return static_cast<int16_t>(memory_.StringLength(text));
}

uint16_t Kernel::WinExec(platform::FarPtr commandLine, uint16_t showCommand) {
  // Calling an empty std::function would throw, hence the test.
  if (!winExec_) return ERROR_FILE_NOT_FOUND16;
  return winExec_(memory_.ReadString(commandLine), showCommand);
}

}  // namespace machine::kernel16
