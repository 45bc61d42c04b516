#include <optional>
#include <string>

#include "machine/win32/kernel32/kernel32.h"

namespace machine::win32 {

namespace {

// NT keeps a variable whose value is empty; 9x has none: setting "" removes the variable.
bool KeepsEmptyValues(const Env& env) {
  return env.profile.system == System::Nt4;
}

}  // namespace

// GetEnvironmentVariableA (kernel32)
// A null name finds nothing, as on NT. On NT a set but empty variable gives 0 with "" copied out
// and the last error left as it was, so a caller that cleared it tells it from a missing one; on
// 9x it is not there.
uint32_t GetEnvironmentVariableA(Env& env, Str name, Ptr buffer, uint32_t size) {
  if (name.IsNull()) return env.Fail(ERROR_ENVVAR_NOT_FOUND);
  const std::optional<std::string> key = env.ReadString(name);
  if (!key) return 0;
  const std::optional<std::string> value = env.environment.Get(*key);
  if (!value || (value->empty() && !KeepsEmptyValues(env))) {
    return env.Fail(ERROR_ENVVAR_NOT_FOUND);
  }
  return env.CopyOut(buffer, size, *value);
}

// SetEnvironmentVariableA (kernel32)
// On 9x an empty value removes the variable, as those systems keep none.
uint32_t SetEnvironmentVariableA(Env& env, Str name, Str value) {
  const std::optional<std::string> key = env.ReadString(name);
  if (!key) return 0;
  // "=C:"-style names are Windows' own; any other '=' would end the name early.
  if (key->empty() || key->find('=', 1) != std::string::npos) {
    return env.Fail(ERROR_INVALID_PARAMETER);
  }
  if (value.IsNull()) {
    env.environment.Set(*key, std::nullopt);
    return 1;
  }
  const std::optional<std::string> text = env.ReadString(value);
  if (!text) return 0;
  if (text->empty() && !KeepsEmptyValues(env)) {
    env.environment.Set(*key, std::nullopt);
  } else {
    env.environment.Set(*key, *text);
  }
  return 1;
}

}  // namespace machine::win32
