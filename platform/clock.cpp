// The system clock's view of the local time zone.
#include "platform/clock.hpp"

#include <ctime>

int64_t SystemClock::LocalOffsetSeconds(TimePoint at) const {
  std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}
