#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "machine/win32/kernel32/kernel32.h"
#include "machine/win32/kernel32/kernel_objects.h"

namespace machine::win32 {
namespace {

constexpr uint32_t WAIT_OBJECT_0 = 0;
constexpr uint32_t WAIT_TIMEOUT = 258;
constexpr uint32_t WAIT_FAILED = 0xFFFFFFFF;
constexpr uint32_t STILL_ACTIVE = 259;
constexpr uint32_t CREATE_UNICODE_ENVIRONMENT = 0x00000400;

bool IsPseudoHandle(uint32_t handle) {
  return handle == kCurrentProcessHandle || handle == kCurrentThreadHandle;
}

Child* ChildOf(Env& env, uint32_t handle) {
  if (auto* process = env.handles.Get<ProcessObject>(handle)) return process->child.get();
  if (auto* thread = env.handles.Get<ThreadObject>(handle)) return thread->child.get();
  return nullptr;
}

// The "NAME=value" strings of an environment block, up to the empty one that ends it.
std::optional<std::vector<std::string>> ReadEnvironmentBlock(Env& env, Ptr block) {
  std::vector<std::string> entries;
  for (platform::LinearAddr at = block.addr;;) {
    std::optional<std::string> entry = env.ReadString(Str{at});
    if (!entry) return std::nullopt;
    if (entry->empty()) return entries;
    at += static_cast<uint32_t>(entry->size()) + 1;
    entries.push_back(std::move(*entry));
  }
}

}  // namespace

// GetCurrentProcess (kernel32)
uint32_t GetCurrentProcess(Env&) {
  return kCurrentProcessHandle;
}

// GetCurrentThread (kernel32)
uint32_t GetCurrentThread(Env&) {
  return kCurrentThreadHandle;
}

// GetCurrentProcessId (kernel32)
uint32_t GetCurrentProcessId(Env&) {
  return static_cast<uint32_t>(getpid());
}

// CreateProcessA (kernel32)
// Creation flags (priority, console, suspension) mean nothing to a host process and are not
// looked at, but for a Unicode environment block, which this ANSI machine does not read. No
// handle is inherited: the machine's files are not the child's.
uint32_t CreateProcessA(Env& env, Str application, Str commandLine, Ptr processAttributes,
                        Ptr threadAttributes, uint32_t, uint32_t creationFlags, Ptr environment,
                        Str currentDirectory, Ptr startupInfo, Ptr processInformation) {
  LaunchRequest request;
  if (!env.ReadOptionalString(application, request.application) ||
      !env.ReadOptionalString(commandLine, request.commandLine) ||
      !env.ReadOptionalString(currentDirectory, request.directory)) {
    return 0;
  }
  if (!env.OptionalFits(processAttributes, kSecurityAttributesSize) ||
      !env.OptionalFits(threadAttributes, kSecurityAttributesSize)) {
    return 0;
  }
  if (!request.application && !request.commandLine) return env.Fail(ERROR_INVALID_PARAMETER);
  if (!environment.IsNull()) {
    if (creationFlags & CREATE_UNICODE_ENVIRONMENT) return env.Fail(ERROR_INVALID_PARAMETER);
    request.environment = ReadEnvironmentBlock(env, environment);
    if (!request.environment) return 0;
  }
  if (!env.Load<platform::STARTUPINFO>(startupInfo)) return 0;
  // Checked before the start, so that no child runs unreported.
  if (!env.Fits(processInformation, sizeof(platform::PROCESS_INFORMATION))) return 0;

  hostfs::Result<std::shared_ptr<Child>> started = env.launcher.Start(request);
  if (!started) return env.Fail(started.error());
  const std::shared_ptr<Child> child = *started;
  const uint32_t process = env.handles.Add(std::make_unique<ProcessObject>(child));
  const uint32_t thread = env.handles.Add(std::make_unique<ThreadObject>(child));
  if (process == 0 || thread == 0) {
    env.handles.Close(process, {HandleKind::Process});
    env.handles.Close(thread, {HandleKind::Thread});
    return env.Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  // The host process's one thread has the process's id.
  const uint32_t pid = static_cast<uint32_t>(child->Pid());
  return env.Store(processInformation, platform::PROCESS_INFORMATION{process, thread, pid, pid});
}

// WaitForSingleObject (kernel32)
uint32_t WaitForSingleObject(Env& env, uint32_t handle, uint32_t milliseconds) {
  if (IsPseudoHandle(handle)) {
    // The caller waiting for its own end would never return.
    if (milliseconds == INFINITE) return env.Fail(ERROR_POSSIBLE_DEADLOCK, WAIT_FAILED);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return WAIT_TIMEOUT;
  }
  Child* child = ChildOf(env, handle);
  if (child == nullptr) return env.Fail(ERROR_INVALID_HANDLE, WAIT_FAILED);
  return child->Wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

// GetExitCodeProcess (kernel32)
uint32_t GetExitCodeProcess(Env& env, uint32_t process, Ptr exitCode) {
  std::optional<uint32_t> code;
  if (process != kCurrentProcessHandle) {
    ProcessObject* object = env.handles.Get<ProcessObject>(process);
    if (object == nullptr) return env.Fail(ERROR_INVALID_HANDLE);
    code = object->child->ExitCode();
  }
  return env.Store(exitCode, code.value_or(STILL_ACTIVE));
}

// CloseHandle (kernel32)
uint32_t CloseHandle(Env& env, uint32_t handle) {
  if (IsPseudoHandle(handle)) return 1;
  if (!env.handles.Close(handle, {HandleKind::File, HandleKind::Process, HandleKind::Thread})) {
    return env.Fail(ERROR_INVALID_HANDLE);
  }
  return 1;
}

}  // namespace machine::win32
