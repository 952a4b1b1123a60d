// Tick arithmetic, the stored date word and the clock's time zone applied to dates.
#include "progress/date_time.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/world.hpp"

namespace {

constexpr uint64_t kUtcBit = uint64_t{1} << 62;
constexpr uint64_t kLocalBit = uint64_t{1} << 63;
constexpr uint64_t kTicksMask = kUtcBit - 1;
constexpr int64_t kTicksCeiling = int64_t{1} << 62;
constexpr int64_t kDaysToUnixEpoch = 719'162;

int64_t Clamp(int64_t ticks) { return std::clamp<int64_t>(ticks, 0, DateTime::MaxTicks); }

// The clock's time points cover fewer centuries than dates do; a date outside them asks about the
// nearest instant the clock can name.
std::chrono::system_clock::time_point ToTimePoint(int64_t utcTicks) {
  using Clock = std::chrono::system_clock;
  int64_t sinceEpoch = utcTicks - DateTime::UnixEpochTicks;
  if constexpr (std::ratio_less_equal_v<Clock::period, TimeSpan::period>) {
    int64_t limit = std::chrono::duration_cast<TimeSpan>(Clock::duration::max()).count();
    sinceEpoch = std::clamp<int64_t>(sinceEpoch, -limit, limit);
  }
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(TimeSpan(sinceEpoch)));
}

int64_t OffsetAtUtc(int64_t utcTicks) {
  return World::current().clock().LocalOffsetSeconds(ToTimePoint(utcTicks)) * DateTime::TicksPerSecond;
}

// The clock answers for UTC instants, and which instant a local time names depends on the offset
// being looked for: ask at the first guess, then once more at the instant that guess gives.
int64_t OffsetAtLocal(int64_t localTicks) {
  int64_t guess = OffsetAtUtc(localTicks);
  return OffsetAtUtc(localTicks - guess);
}

}  // namespace

DateTime DateTime::FromTimePoint(std::chrono::system_clock::time_point utc) {
  int64_t sinceEpoch = std::chrono::floor<TimeSpan>(utc.time_since_epoch()).count();
  return {Clamp(sinceEpoch + UnixEpochTicks), DateTimeKind::Utc};
}

DateTime DateTime::UtcNow() { return FromTimePoint(World::current().clock().UtcNow()); }

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

DateTime DateTime::ToLocalTime() const {
  if (kind == DateTimeKind::Local) return *this;
  return {Clamp(ticks + OffsetAtUtc(ticks)), DateTimeKind::Local};
}

DateTime DateTime::ToUniversalTime() const {
  if (kind == DateTimeKind::Utc) return *this;
  return {Clamp(ticks - OffsetAtLocal(ticks)), DateTimeKind::Utc};
}

int64_t DateTime::ToBinary() const {
  switch (kind) {
    case DateTimeKind::Utc:
      return static_cast<int64_t>((static_cast<uint64_t>(ticks) & kTicksMask) | kUtcBit);
    case DateTimeKind::Local: {
      int64_t utc = ticks - OffsetAtLocal(ticks);
      if (utc < 0) utc += kTicksCeiling;
      return static_cast<int64_t>((static_cast<uint64_t>(utc) & kTicksMask) | kLocalBit);
    }
    case DateTimeKind::Unspecified:
      break;
  }
  return static_cast<int64_t>(static_cast<uint64_t>(ticks) & kTicksMask);
}

std::optional<DateTime> DateTime::FromBinary(int64_t word) {
  uint64_t bits = static_cast<uint64_t>(word);
  int64_t stored = static_cast<int64_t>(bits & kTicksMask);
  if ((bits & kLocalBit) == 0) {
    if (stored > MaxTicks) return std::nullopt;
    return DateTime{stored, (bits & kUtcBit) != 0 ? DateTimeKind::Utc : DateTimeKind::Unspecified};
  }
  // A local time within a day of the zero date may have been stored as a wrapped negative instant.
  // Both kind bits set is how a local time in an ambiguous hour is sometimes stored: local as well.
  if (stored > kTicksCeiling - TicksPerDay) stored -= kTicksCeiling;
  if (stored > MaxTicks) return std::nullopt;
  return DateTime{Clamp(stored + OffsetAtUtc(stored)), DateTimeKind::Local};
}

namespace {
std::string Format(int64_t ticks, bool withTime) {
  ticks = Clamp(ticks);
  int64_t days = ticks / DateTime::TicksPerDay;
  int64_t seconds = (ticks % DateTime::TicksPerDay) / DateTime::TicksPerSecond;
  std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days - kDaysToUnixEpoch}}};
  char text[32];
  if (withTime)
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
  else
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()), unsigned(date.day()));
  return text;
}
}  // namespace

std::string DateTime::ToString() const { return Format(ticks, true); }
std::string DateTime::ToShortDateString() const { return Format(ticks, false); }
