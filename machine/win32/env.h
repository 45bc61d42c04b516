// The 32-bit side's machine context: every 32-bit function is called with it. It holds what the
// functions reach (memory, files, environment, profile, windows), their program-wide state (the
// last error, the handle table, the window's surface, the launcher), and the checked crossing
// of data in and out of linear memory: a bad pointer sets ERROR_NOACCESS and the function
// returns its failure value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/environment/environment.h"
#include "machine/hostfs/file_system.h"
#include "machine/profiles.h"
#include "machine/text/code_page.h"
#include "machine/win32/bind.h"
#include "machine/win32/errors.h"
#include "machine/win32/gdi32/surface.h"
#include "machine/win32/handle_table.h"
#include "machine/win32/kernel32/share_table.h"
#include "machine/win32/process/launcher.h"
#include "machine/win32/user32/window_access.h"
#include "platform/memory.h"

namespace machine::win32 {

class Env {
 public:
  Env(platform::Memory& memory, hostfs::FileSystem& files, environment::Environment& environment,
      const Profile& profile, WindowAccess& windows,
      const text::CodePage& codePage = text::CodePage::Utf8());
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;

  platform::Memory& memory;
  hostfs::FileSystem& files;
  environment::Environment& environment;
  const Profile& profile;
  WindowAccess& windows;
  // Strings cross in its ANSI page: ReadString gives host text, CopyOut takes it.
  const text::CodePage& codePage;

  uint32_t lastError = ERROR_SUCCESS;
  ShareTable shares;  // before the handles, whose open files leave it as they close
  HandleTable handles;
  Surface surface;
  Launcher launcher;
  uint32_t stockPen;     // BLACK_PEN, selected into every new device context
  uint32_t nullPen = 0;  // NULL_PEN, made when first asked for

  // Sets the last error and gives `result`, for `return env.Fail(ERROR_X);`.
  uint32_t Fail(uint32_t error, uint32_t result = 0) {
    lastError = error;
    return result;
  }

  // --- data in and out; each sets ERROR_NOACCESS on a bad pointer ----------------------------

  // The program's ANSI text as host text.
  std::optional<std::string> ReadString(Str s);
  // Whether `size` bytes at p are mapped, checked before a function acts, so that it fails
  // before doing anything.
  bool Fits(Ptr p, uint32_t size);
  // A record the function may be given or not (security attributes): absent, or mapped.
  bool OptionalFits(Ptr p, uint32_t size) { return p.IsNull() || Fits(p, size); }
  // A string the function may be given or not: false when given but unreadable; `out` stays
  // none when absent.
  bool ReadOptionalString(Str s, std::optional<std::string>& out) {
    if (s.IsNull()) return true;
    out = ReadString(s);
    return out.has_value();
  }
  bool Read(Ptr p, void* data, uint32_t size);
  bool Write(Ptr p, const void* data, uint32_t size);
  template <class T>
  std::optional<T> Load(Ptr p) {
    T value;
    if (!Read(p, &value, sizeof(T))) return std::nullopt;
    return value;
  }
  template <class T>
  bool Store(Ptr p, const T& value) {
    return Write(p, &value, sizeof(T));
  }
  // What the functions that copy a string into a caller's buffer of `capacity` characters do:
  // host `text` in the ANSI page and a zero when they fit, giving the length; else the size
  // needed, zero included, the buffer untouched; 0 with ERROR_NOACCESS when it fits but the
  // buffer is not mapped.
  uint32_t CopyOut(Ptr buffer, uint32_t capacity, std::string_view hostText);
};

}  // namespace machine::win32
