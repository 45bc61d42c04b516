// The form of a 32-bit module's export table: one row per function with its name, the kind of
// each argument and the host function that does its job. Binding, dispatch, the relay trace and
// the tests all read these tables.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace machine::win32 {

class Env;  // the 32-bit side's machine context (env.h)

// Argument kinds: 'i' a 32-bit value, 'p' a pointer, 's' a pointer to a zero-terminated string,
// 'w' a 32-bit window handle.
using ArgKinds = std::string_view;

// The arguments of one call as CALLPROC32W left them on the 16-bit stack: pointers already
// translated to linear addresses, the last argument at the lowest address. Args[0] is the first.
class Args {
 public:
  Args(const uint8_t* lowest, uint32_t count) : end_(lowest + 4 * size_t{count}), count_(count) {}
  // Counted down from the end of the words, so that a constant `i` is a constant displacement.
  uint32_t operator[](uint32_t i) const {
    uint32_t value;
    std::memcpy(&value, end_ - 4 * (size_t{i} + 1), 4);
    return value;
  }
  uint32_t size() const { return count_; }

 private:
  const uint8_t* end_;  // just past the first argument's word
  uint32_t count_;
};

using Function = uint32_t (*)(Env& env, Args args);

struct Export {
  std::string_view name;
  ArgKinds kinds;
  Function function;
};

struct ModuleDef {
  std::string_view name;  // "kernel32", compared without regard to case
  std::span<const Export> exports;
};

}  // namespace machine::win32
