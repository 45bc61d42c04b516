// The small result type of the machine's own code: a value or a Windows error code.
#pragma once

#include <utility>
#include <variant>

#include "machine/hostfs/win_error.h"

namespace machine::hostfs {

template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(WinError error) : state_(error) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // ERROR_SUCCESS when a value is held.
  WinError error() const { return ok() ? ERROR_SUCCESS : std::get<1>(state_); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, WinError> state_;
};

// An outcome without a value.
struct Status {
  WinError error = ERROR_SUCCESS;
  bool ok() const { return error == ERROR_SUCCESS; }
  explicit operator bool() const { return ok(); }
};

}  // namespace machine::hostfs
