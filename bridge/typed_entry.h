// The calling form of a bound 32-bit procedure: a procedure variable holding a far code address
// (Call32 once the API layer points it there). Calling it pushes the procedure's 32-bit
// arguments first to last, then the ProcId, and far-calls the target, which removes them all.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "platform/cpu.h"
#include "platform/far_ptr.h"

namespace bridge {

using ProcId = int32_t;

// A `w` argument: a 16-bit window handle widened to 32 bits (a test may set the high word).
struct WindowArg {
  uint32_t raw;
};

namespace detail {

template <class T>
constexpr char LetterOf() {
  if constexpr (std::is_same_v<T, platform::FarPtr>) {
    return 'p';
  } else if constexpr (std::is_same_v<T, WindowArg>) {
    return 'w';
  } else {
    static_assert(std::is_integral_v<T> && sizeof(T) == 4, "a 32-bit value, pointer or window");
    return 'i';
  }
}

inline uint32_t SlotOf(platform::FarPtr p) {
  return p.raw;
}
inline uint32_t SlotOf(WindowArg w) {
  return w.raw;
}
template <class T>
uint32_t SlotOf(T value) {
  return static_cast<uint32_t>(value);
}

}  // namespace detail

template <class... Args>
class TypedEntry {
 public:
  // The template letters of this parameter list, zero-terminated, for compile-time checks.
  static constexpr std::array<char, sizeof...(Args) + 1> kTemplate{detail::LetterOf<Args>()...,
                                                                   '\0'};

  platform::FarProc target;

  uint32_t operator()(platform::Cpu& cpu, Args... args, ProcId id) const {
    return cpu.FarCallWith(target, detail::SlotOf(args)..., static_cast<uint32_t>(id));
  }
};

// True when `entry`'s parameter list spells `templ`.
template <class Entry, size_t N>
constexpr bool TemplateMatches(const char (&templ)[N]) {
  if (N != Entry::kTemplate.size()) return false;
  for (size_t i = 0; i < N; ++i)
    if (templ[i] != Entry::kTemplate[i]) return false;
  return true;
}

}  // namespace bridge
