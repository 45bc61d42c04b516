#include "machine/machine.h"

#include <cstdio>
#include <string>

#include "machine/win32/modules.h"
#include "platform/fault.h"

namespace machine {

TaskSegments::TaskSegments(memory::AddressSpace& space)
    : data(space.AllocateSegment(0x10000, platform::SegmentKind::Data).Selector()),
      stack(space.AllocateSegment(0x10000, platform::SegmentKind::Data).Selector()),
      code(space.AllocateSelector(0, 0xFFFF, platform::SegmentKind::Code)),
      caller(space.AllocateSelector(0, 0xFFFF, platform::SegmentKind::Code)) {}

Machine::Machine(MachineConfig config)
    : config_(std::move(config)),
      profile_(ProfileOf(config_.system)),
      segments_(space_),
      cpu_(space_.View(), segments_.stack, TaskSegments::kStackBottom, segments_.code,
           segments_.caller),
      data_(space_.View(), segments_.data, 0x10000),
      runtime_(cpu_),
      globalHeap_(space_, config_.faults),
      taskHeap_(globalHeap_),
      modules32_(config_.faults),
      kernel_(space_.View(), cpu_, globalHeap_, modules32_, config_.faults, profile_,
              config_.traceFile),
      user_(space_.View(), config_.dialogHost),
      files_(config_.drives, config_.codePage),
      environment_(
          config_.environment ? *config_.environment : environment::Environment::HostVariables(),
          [this](const std::string& hostPath) { return DosFolderOfHost(hostPath); }),
      environmentBlock_(space_, environment_, config_.codePage),
      dos_(space_.View(), files_, environmentBlock_),
      windows32_(user_),
      win32_(space_.View(), files_, environment_, profile_, windows32_, config_.codePage) {
  if (!files_.StartNote().empty()) std::fprintf(stderr, "reda: %s\n", files_.StartNote().c_str());
  for (const win32::ModuleDef& module : win32::AllModules()) modules32_.Register(module);
  modules32_.SetEnv(win32_);
  kernel_.SetWinExecHandler([this](std::string commandLine, uint16_t show) {
    return win32_.launcher.WinExecOnHost(config_.codePage.FromAnsi(commandLine), show);
  });
}

std::optional<std::string> Machine::DosFolderOfHost(const std::string& hostPath) {
  std::optional<std::string> dos = files_.DosPathOfHost(hostPath, false);
  if (!dos) return std::nullopt;
  const hostfs::Result<hostfs::ResolvedPath> folder = files_.Resolve(*dos);
  if (!folder || !folder->isDirectory) return std::nullopt;
  return dos;
}

int Machine::RunTask(const std::function<void()>& body,
                     const std::function<void()>& beforeFaultReport) {
  try {
    body();
    runtime_.Halt(0);
  } catch (const platform::TaskEnded& end) {
    return end.exitCode;
  } catch (const platform::MachineFault& fault) {
    if (beforeFaultReport) beforeFaultReport();
    std::fprintf(stderr, "reda: the task ended: %s\n", fault.what());
    return kFaultExitCode;
  }
}

}  // namespace machine
