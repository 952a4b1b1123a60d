// The one source of calendar time: the system clock in play, a settable clock in tests.
#pragma once

#include <chrono>
#include <cstdint>

class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint UtcNow() const = 0;
  // The local time's offset from UTC, in seconds, in force at `at`.
  virtual int64_t LocalOffsetSeconds(TimePoint at) const = 0;
};

class SystemClock final : public Clock {
 public:
  TimePoint UtcNow() const override { return std::chrono::system_clock::now(); }
  int64_t LocalOffsetSeconds(TimePoint at) const override;
};

// A clock that only moves when told to, with a fixed local offset.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(TimePoint now = TimePoint{}, int64_t localOffsetSeconds = 0)
      : now_(now), offset_(localOffsetSeconds) {}
  TimePoint UtcNow() const override { return now_; }
  int64_t LocalOffsetSeconds(TimePoint) const override { return offset_; }
  void Set(TimePoint now) { now_ = now; }
  void Advance(std::chrono::duration<double> by) {
    now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(by);
  }
  void SetLocalOffset(int64_t seconds) { offset_ = seconds; }

 private:
  TimePoint now_;
  int64_t offset_;
};
