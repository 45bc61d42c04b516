#include <memory>
#include <optional>
#include <string>

#include "machine/win32/kernel32/host_files.h"
#include "machine/win32/kernel32/kernel32.h"
#include "machine/win32/kernel32/kernel_objects.h"

namespace machine::win32 {
namespace {

// Fills the caller's record with the search's next match; false with ERROR_NO_MORE_FILES when
// none is left.
bool StoreNext(Env& env, hostfs::Win32Search& search, Ptr findData) {
  hostfs::FoundEntry entry;
  if (!search.Next(entry)) {
    env.lastError = ERROR_NO_MORE_FILES;
    return false;
  }
  platform::WIN32_FIND_DATA data{};
  hostfs::FillFindData(entry, env.codePage, data);
  return env.Store(findData, data);
}

bool RecordFits(Env& env, Ptr findData) {
  return env.Fits(findData, sizeof(platform::WIN32_FIND_DATA));
}

// A DOS device is found as one entry, once the folder written before it exists.
hostfs::Result<hostfs::Win32Search> FindDevice(Env& env, std::string_view pattern,
                                               std::string device) {
  const size_t cut = pattern.find_last_of("\\/");
  const std::string_view folder = cut != std::string_view::npos ? pattern.substr(0, cut + 1)
                                  : pattern.size() >= 2 && pattern[1] == ':' ? pattern.substr(0, 2)
                                                                             : std::string_view{};
  if (!folder.empty()) {
    const hostfs::Result<hostfs::ResolvedPath> at = env.files.Resolve(folder);
    if (!at || !at->isDirectory) return ERROR_PATH_NOT_FOUND;
  }
  return hostfs::Win32Search::Device(std::move(device), DeviceAttributes(env.profile));
}

}  // namespace

// FindFirstFileA (kernel32)
uint32_t FindFirstFileA(Env& env, Str fileName, Ptr findData) {
  constexpr uint32_t kFailed = platform::INVALID_HANDLE_VALUE;
  const std::optional<std::string> pattern = ReadPathArg(env, fileName);
  if (!pattern || !RecordFits(env, findData)) return kFailed;
  std::optional<std::string> device = hostfs::DosDeviceName(*pattern);
  hostfs::Result<hostfs::Win32Search> search =
      device ? FindDevice(env, *pattern, *device) : env.files.FindFirstFile(*pattern);
  if (!search) return env.Fail(search.error(), kFailed);
  if (!StoreNext(env, *search, findData)) return env.Fail(ERROR_FILE_NOT_FOUND, kFailed);
  const uint32_t handle = env.handles.Add(std::make_unique<FindObject>(std::move(*search)));
  return handle != 0 ? handle : env.Fail(ERROR_NOT_ENOUGH_MEMORY, kFailed);
}

// FindNextFileA (kernel32)
uint32_t FindNextFileA(Env& env, uint32_t find, Ptr findData) {
  FindObject* object = env.handles.Get<FindObject>(find);
  if (object == nullptr) return env.Fail(ERROR_INVALID_HANDLE);
  if (!RecordFits(env, findData)) return 0;
  return StoreNext(env, object->search, findData) ? 1 : 0;
}

// FindClose (kernel32)
uint32_t FindClose(Env& env, uint32_t find) {
  return env.handles.Close(find, {HandleKind::Find}) ? 1 : env.Fail(ERROR_INVALID_HANDLE);
}

}  // namespace machine::win32
