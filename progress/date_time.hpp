// Calendar dates as the saved profile keeps them: 100-ns ticks since 0001-01-01 with a kind.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

enum class DateTimeKind { Unspecified, Utc, Local };

// A span between two dates, in ticks.
using TimeSpan = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;

// Every reading of "now" and every conversion between local time and UTC goes through the world's
// clock, so a test decides both the instant and the time zone.
struct DateTime {
  static constexpr int64_t TicksPerSecond = 10'000'000;
  static constexpr int64_t TicksPerDay = TicksPerSecond * 86'400;
  static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
  static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

  int64_t ticks = 0;  // the zero date: 0001-01-01 00:00:00
  DateTimeKind kind = DateTimeKind::Unspecified;

  static DateTime UtcNow();
  static DateTime Now();                                                     // local
  static DateTime FromTimePoint(std::chrono::system_clock::time_point utc);  // kind Utc

  // Unspecified counts as UTC for ToLocalTime and as local for ToUniversalTime. Results are kept
  // inside the representable range.
  DateTime ToLocalTime() const;
  DateTime ToUniversalTime() const;

  // The 64-bit word the profile stores: ticks in bits 0-61, the kind in bits 62 (UTC) and 63 (local);
  // a local time is stored as its UTC instant.
  int64_t ToBinary() const;
  // None when the word holds ticks outside the calendar.
  static std::optional<DateTime> FromBinary(int64_t word);

  // "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-dd".
  std::string ToString() const;
  std::string ToShortDateString() const;

  DateTime operator+(TimeSpan span) const { return {ticks + span.count(), kind}; }
  DateTime operator-(TimeSpan span) const { return {ticks - span.count(), kind}; }
  DateTime& operator+=(TimeSpan span) { return *this = *this + span; }
  TimeSpan operator-(const DateTime& other) const { return TimeSpan(ticks - other.ticks); }

  // Dates compare by their ticks alone, whatever their kinds; compare like with like.
  friend bool operator==(const DateTime& a, const DateTime& b) { return a.ticks == b.ticks; }
  friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) { return a.ticks <=> b.ticks; }
};
