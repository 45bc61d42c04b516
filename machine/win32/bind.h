// Typed parameters of the 32-bit functions and the export rows made from them. A row's kinds
// letters are read off its function's parameter types, so a table row cannot disagree with the
// function it calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "machine/win32/export_table.h"
#include "platform/far_ptr.h"
#include "platform/fault.h"

namespace machine::win32 {

// 's': a zero-terminated string at a linear address.
struct Str {
  platform::LinearAddr addr;
  bool IsNull() const { return addr == 0; }
};
// 'p': a record or buffer at a linear address; 0 where the function takes an absent pointer.
struct Ptr {
  platform::LinearAddr addr;
  bool IsNull() const { return addr == 0; }
};
// 'w': a 32-bit window handle.
struct Hwnd {
  uint32_t value;
};
// 'i': a plain uint32_t.

template <class T>
inline constexpr char kKindOf = '?';
template <>
inline constexpr char kKindOf<uint32_t> = 'i';
template <>
inline constexpr char kKindOf<Ptr> = 'p';
template <>
inline constexpr char kKindOf<Str> = 's';
template <>
inline constexpr char kKindOf<Hwnd> = 'w';

namespace detail {

template <auto F>
struct Adapter;

template <class... A, uint32_t (*F)(Env&, A...)>
struct Adapter<F> {
  static_assert(((kKindOf<A> != '?') && ...), "a 32-bit function takes Str, Ptr, Hwnd or uint32_t");
  static constexpr char kKinds[] = {kKindOf<A>..., '\0'};

  static uint32_t Call(Env& env, Args args) {
    if (args.size() != sizeof...(A)) {
      platform::RaiseFault("a 32-bit function of " + std::to_string(sizeof...(A)) +
                           " arguments was called with " + std::to_string(args.size()));
    }
    return Unpack(env, args, std::index_sequence_for<A...>{});
  }

 private:
  template <size_t... I>
  static uint32_t Unpack(Env& env, [[maybe_unused]] Args args, std::index_sequence<I...>) {
    return F(env, A{args[static_cast<uint32_t>(I)]}...);
  }
};

}  // namespace detail

// The export row of `F` under `name`.
template <auto F>
constexpr Export Row(std::string_view name) {
  using A = detail::Adapter<F>;
  return {name, ArgKinds(A::kKinds, sizeof(A::kKinds) - 1), &A::Call};
}

}  // namespace machine::win32
