#pragma once

#include <cstdlib>
#include <optional>
#include <type_traits>
#include <utility>

#include "base/error.h"

namespace nimbo {

// A value or the failure that prevented it: the one shape in which fallible work reports back.
// Reading the value of a failed result is a programming error and stops the process.
template <typename T>
class [[nodiscard]] Result {
  static_assert(!std::is_same_v<std::remove_cv_t<T>, Error>, "a bare Error reports success");

 public:
  Result(T value) : value_(std::move(value)) {}     // NOLINT(google-explicit-constructor)
  Result(Error error) : error_(std::move(error)) {  // NOLINT(google-explicit-constructor)
    if (error_.ok()) std::abort();                  // a failure needs its error
  }

  // No conversion to bool: an Error converts to true on failure, so `if (result)` would read
  // both ways.
  bool ok() const { return error_.ok(); }

  // The failure; success when ok().
  const Error& error() const { return error_; }

  T& value() & { return Checked(); }
  const T& value() const& { return const_cast<Result*>(this)->Checked(); }
  T&& value() && { return std::move(Checked()); }

  T& operator*() & { return Checked(); }
  const T& operator*() const& { return const_cast<Result*>(this)->Checked(); }
  T&& operator*() && { return std::move(Checked()); }
  T* operator->() { return &Checked(); }
  const T* operator->() const { return &const_cast<Result*>(this)->Checked(); }

 private:
  T& Checked() {
    if (!value_) std::abort();
    return *value_;
  }

  std::optional<T> value_;
  Error error_;
};

}  // namespace nimbo
