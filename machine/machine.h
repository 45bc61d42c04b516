// The emulated machine: memory, the task's processor state, runtime, KERNEL, USER, DOS, the
// 32-bit modules, the host's files as drives and the terminal, put together for one task.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos/dos_services.h"
#include "machine/environment/environment.h"
#include "machine/environment/environment_block.h"
#include "machine/fault_plan.h"
#include "machine/hostfs/file_system.h"
#include "machine/kernel16/dialog_host.h"
#include "machine/kernel16/global_heap.h"
#include "machine/kernel16/kernel.h"
#include "machine/kernel16/module32_table.h"
#include "machine/kernel16/user.h"
#include "machine/memory/address_space.h"
#include "machine/profiles.h"
#include "machine/runtime/task_heap.h"
#include "machine/runtime/task_runtime.h"
#include "machine/text/code_page.h"
#include "machine/win32/env.h"
#include "machine/win32/user32/window_access.h"
#include "platform/cpu.h"
#include "platform/data_segment.h"
#include "platform/task.h"

namespace machine {

struct MachineConfig {
  System system = kDefaultSystem;
  FaultPlan faults;
  // Where MessageBox gets its answer; none: every box is answered No.
  kernel16::DialogHost* dialogHost = nullptr;
  // The relay trace of every bridged call; off when null.
  std::FILE* traceFile = nullptr;
  // The host's files as drives; by default C: is the host root.
  hostfs::HostFsConfig drives;
  // The environment variables in their order; none: the host's, as at construction.
  std::optional<std::vector<environment::Variable>> environment;
  // The ANSI and OEM pages names, the environment and command lines cross in.
  text::CodePage codePage = text::CodePage::Utf8();
};

// The fixed segments every task has.
class TaskSegments {
 public:
  explicit TaskSegments(memory::AddressSpace& space);

  uint16_t data, stack, code, caller;
  static constexpr uint16_t kStackBottom = 0x0400;  // room below it traps a runaway stack
};

// USER's window table as user32 sees it.
class UserWindows final : public win32::WindowAccess {
 public:
  explicit UserWindows(const kernel16::User& user) : user_(user) {}
  bool IsWindow32(uint32_t window32) const override { return user_.Window16Of(window32) != 0; }
  uint32_t Capture32() const override { return user_.Capture32(); }

 private:
  const kernel16::User& user_;
};

class Machine {
 public:
  explicit Machine(MachineConfig config = {});
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Runs `body` as the task: a normal return ends the program with exit code 0 through the exit
  // hooks; a halt ends it with its code. A fault of the machine ends the task with a message on
  // standard error and kFaultExitCode; `beforeFaultReport`, when given, runs first, so that what
  // the task wrote and is still held goes out before the message.
  int RunTask(const std::function<void()>& body,
              const std::function<void()>& beforeFaultReport = {});
  static constexpr int kFaultExitCode = 3;

  const Profile& profile() const { return profile_; }
  const text::CodePage& codePage() const { return config_.codePage; }
  FaultPlan& faults() { return config_.faults; }
  memory::AddressSpace& space() { return space_; }
  platform::Memory& memory() { return space_.View(); }
  platform::Cpu& cpu() { return cpu_; }
  platform::DataSegment& data() { return data_; }
  runtime::TaskRuntime& runtime() { return runtime_; }
  kernel16::GlobalHeap& globalHeap() { return globalHeap_; }
  runtime::GlobalTaskHeap& heap() { return taskHeap_; }
  kernel16::Kernel& kernel() { return kernel_; }
  kernel16::User& user() { return user_; }
  // The 32-bit modules the thunk services load; registered at construction.
  kernel16::Module32Table& modules32() { return modules32_; }
  // The drives, current drive and directories that kernel32 and the DOS services share.
  hostfs::FileSystem& files() { return files_; }
  environment::Environment& environment() { return environment_; }
  // The task's copy of the environment, made at construction, which the DOS services search.
  const environment::EnvironmentBlock& environmentBlock() const { return environmentBlock_; }
  dos::DosServices& dos() { return dos_; }
  // The context of the 32-bit modules: their last error, handles, surface and launcher. The
  // modules are registered with it, and KERNEL's WinExec starts programs through its launcher.
  win32::Env& win32() { return win32_; }

  // Everything the program reaches, for the program's objects. The terminal is not the
  // machine's own yet, so whoever holds it passes it (and a test may pass DOS services of its own).
  platform::Task TaskWith(platform::Dos16& dos, platform::Terminal& terminal) {
    return platform::Task{memory(), cpu_,  data_, taskHeap_, runtime_,
                          kernel_,  user_, dos,   terminal};
  }
  platform::Task TaskWith(platform::Terminal& terminal) { return TaskWith(dos_, terminal); }

 private:
  // The DOS path of an existing host folder, where a drive holds it.
  std::optional<std::string> DosFolderOfHost(const std::string& hostPath);

  MachineConfig config_;
  const Profile& profile_;
  memory::AddressSpace space_;
  TaskSegments segments_;
  platform::Cpu cpu_;
  platform::DataSegment data_;
  runtime::TaskRuntime runtime_;
  kernel16::GlobalHeap globalHeap_;
  runtime::GlobalTaskHeap taskHeap_;
  kernel16::Module32Table modules32_;
  kernel16::Kernel kernel_;
  kernel16::User user_;
  hostfs::FileSystem files_;
  environment::Environment environment_;
  environment::EnvironmentBlock environmentBlock_;
  dos::DosServices dos_;
  UserWindows windows32_;
  win32::Env win32_;
};

}  // namespace machine
