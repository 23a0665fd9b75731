#pragma once

#include <chrono>
#include <ratio>
#include <type_traits>

namespace nimbo {

// `t` moved by `d`, held at the clock's earliest or latest time where the sum would leave the
// range of the time point's count instead of wrapping around: a deadline far in the future
// stays in the future, and one in the past stays in the past. `d`'s unit must be at least as
// coarse as the time point's (seconds or milliseconds to a nanosecond clock).
template <typename Clock, typename Duration, typename Rep, typename Period>
std::chrono::time_point<Clock, Duration> SaturatingAdd(std::chrono::time_point<Clock, Duration> t,
                                                       std::chrono::duration<Rep, Period> d) {
  using TimePoint = std::chrono::time_point<Clock, Duration>;
  using Given = std::chrono::duration<Rep, Period>;
  static_assert(std::is_integral_v<Rep> && std::is_integral_v<typename Duration::rep>);
  static_assert(std::ratio_greater_equal_v<Period, typename Duration::period>);
  // The widest span of the time point's unit, in the unit of `d` (a division: no overflow).
  if (d > std::chrono::duration_cast<Given>(Duration::max())) return TimePoint::max();
  if (d < std::chrono::duration_cast<Given>(Duration::min())) return TimePoint::min();
  typename Duration::rep sum;
  const typename Duration::rep add = std::chrono::duration_cast<Duration>(d).count();
  if (__builtin_add_overflow(t.time_since_epoch().count(), add, &sum)) {
    return add > 0 ? TimePoint::max() : TimePoint::min();
  }
  return TimePoint(Duration(sum));
}

}  // namespace nimbo
