#include "machine/win32/env.h"

#include <memory>

#include "machine/win32/gdi32/gdi_objects.h"

namespace machine::win32 {

Env::Env(platform::Memory& memory_, hostfs::FileSystem& files_,
         environment::Environment& environment_, const Profile& profile_, WindowAccess& windows_,
         const text::CodePage& codePage_)
    : memory(memory_),
      files(files_),
      environment(environment_),
      profile(profile_),
      windows(windows_),
      codePage(codePage_),
      launcher(files_, environment_),
      stockPen(handles.Add(std::make_unique<PenObject>(Pen{}, true))) {}

std::optional<std::string> Env::ReadString(Str s) {
  std::string text;
  if (!memory.ReadLinearString(s.addr, text)) {
    lastError = ERROR_NOACCESS;
    return std::nullopt;
  }
  return codePage.FromAnsi(text);
}

bool Env::Fits(Ptr p, uint32_t size) {
  if (memory.LinearOk(p.addr, size)) return true;
  lastError = ERROR_NOACCESS;
  return false;
}

bool Env::Read(Ptr p, void* data, uint32_t size) {
  if (memory.ReadLinear(p.addr, data, size)) return true;
  lastError = ERROR_NOACCESS;
  return false;
}

bool Env::Write(Ptr p, const void* data, uint32_t size) {
  if (memory.WriteLinear(p.addr, data, size)) return true;
  lastError = ERROR_NOACCESS;
  return false;
}

uint32_t Env::CopyOut(Ptr buffer, uint32_t capacity, std::string_view hostText) {
  const std::string text = codePage.ToAnsi(hostText);
  const uint32_t result = hostfs::Win32StringResult(text.size(), capacity);
  if (result > text.size()) return result;
  std::string zeroTerminated(text);
  zeroTerminated.push_back('\0');
  if (!Write(buffer, zeroTerminated.data(), static_cast<uint32_t>(zeroTerminated.size()))) {
    return 0;
  }
  return result;
}

}  // namespace machine::win32
