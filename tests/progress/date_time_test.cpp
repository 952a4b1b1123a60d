// The stored date word, its local-time conversion through the world's clock, and date texts.
#include "progress/date_time.hpp"

#include <gtest/gtest.h>

#include "tests/progress/profile_test_util.hpp"

namespace {

using profile_test::StoreWorld;
using namespace std::chrono;

// Ticks count 100 ns steps from 0001-01-01, so an hour is 36,000,000,000 of them. The worked words
// below depend on this.
constexpr int64_t kMarch1Noon = 638'448'912'000'000'000;  // 2024-03-01 12:00:00
constexpr int64_t kHour = 3600 * DateTime::TicksPerSecond;

// An empty alias that gives the suite its own name. The tests rely on StoreWorld starting the
// clock at kMarch1Noon in UTC with a local offset of +2 hours.
class DateWords : public StoreWorld {};

// The top two bits of the word carry the kind and the lower 62 the ticks. Local times are shifted
// to UTC first, so the current offset takes part in both directions. In the "wraps" case, 0 minus
// one hour is -36,000,000,000, which becomes 2^62 - 36,000,000,000 in the low bits. Reading must
// undo that wrap before adding the hour back to reach 0.
TEST_F(DateWords, EachKindIsStoredAsItsWordAndComesBack) {
  struct Case {
    const char* what;
    DateTime date;
    int64_t offsetSeconds;
    int64_t word;
  };
  const Case cases[] = {
      {"the zero date", {}, 7200, 0},
      {"UTC sets bit 62", {kMarch1Noon, DateTimeKind::Utc}, 7200, 5'250'134'930'427'387'904},
      {"unspecified keeps the ticks", {kMarch1Noon, DateTimeKind::Unspecified}, 7200, kMarch1Noon},
      // 14:30 local two hours east of UTC is 12:30 UTC, with bit 63: a negative number.
      {"local is stored as UTC",
       {kMarch1Noon + 2 * kHour + kHour / 2, DateTimeKind::Local},
       7200,
       -8'584'923'106'854'775'808},
      // The zero date as a local time east of UTC lies before the calendar: 2^62 is added.
      {"local wraps below zero", {0, DateTimeKind::Local}, 3600, -4'611'686'054'427'387'904},
      {"local west of UTC",
       {kMarch1Noon, DateTimeKind::Local},
       -5 * 3600,
       static_cast<int64_t>(static_cast<uint64_t>(kMarch1Noon + 5 * kHour) | (uint64_t{1} << 63))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The offset must be set before ToBinary and stay the same until FromBinary, or local cases
    // would come back shifted.
    clock->SetLocalOffset(c.offsetSeconds);
    EXPECT_EQ(c.date.ToBinary(), c.word);
    std::optional<DateTime> back = DateTime::FromBinary(c.word);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->ticks, c.date.ticks);
    EXPECT_EQ(back->kind, c.date.kind);
  }
}

TEST_F(DateWords, ALocalTimeReadInAnotherZoneIsTheSameInstant) {
  clock->SetLocalOffset(2 * 3600);
  DateTime local{kMarch1Noon, DateTimeKind::Local};  // 10:00 UTC
  int64_t word = local.ToBinary();
  clock->SetLocalOffset(-5 * 3600);
  std::optional<DateTime> back = DateTime::FromBinary(word);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->kind, DateTimeKind::Local);
  // 12:00 at +2 is 10:00 UTC, and 10:00 at -5 is 05:00, seven hours less than the number that went
  // in.
  EXPECT_EQ(back->ticks, kMarch1Noon - 7 * kHour);  // 05:00 local
  EXPECT_EQ(back->ToUniversalTime().ticks, kMarch1Noon - 2 * kHour);
}

// MaxTicks + 1 is still below 2^62, so the kind bits can be added without touching the ticks. The
// range check therefore has to hold for each kind, not just for a bare number.
TEST_F(DateWords, TicksBeyondTheCalendarAreRefused) {
  const int64_t beyond = DateTime::MaxTicks + 1;
  EXPECT_FALSE(DateTime::FromBinary(beyond).has_value());
  EXPECT_FALSE(DateTime::FromBinary(static_cast<int64_t>(static_cast<uint64_t>(beyond) | (uint64_t{1} << 62))));
  EXPECT_FALSE(DateTime::FromBinary(static_cast<int64_t>(static_cast<uint64_t>(beyond) | (uint64_t{1} << 63))));
  EXPECT_TRUE(DateTime::FromBinary(DateTime::MaxTicks).has_value());
  // Both kind bits: a local time as well.
  std::optional<DateTime> both = DateTime::FromBinary(static_cast<int64_t>(uint64_t{3} << 62 | uint64_t(kMarch1Noon)));
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->kind, DateTimeKind::Local);
  EXPECT_EQ(both->ticks, kMarch1Noon + 2 * kHour);
}

TEST_F(DateWords, NowComesFromTheWorldClock) {
  EXPECT_EQ(DateTime::UtcNow().ticks, kMarch1Noon);
  EXPECT_EQ(DateTime::UtcNow().kind, DateTimeKind::Utc);
  EXPECT_EQ(DateTime::Now().ticks, kMarch1Noon + 2 * kHour);
  EXPECT_EQ(DateTime::Now().kind, DateTimeKind::Local);
  clock->Advance(seconds(90));
  clock->SetLocalOffset(-3600);
  // Now is worked out afresh from clock and offset at each call: 12:00 UTC less one hour plus 90
  // seconds is 11:01:30.
  EXPECT_EQ(DateTime::Now().ticks, kMarch1Noon - kHour + 90 * DateTime::TicksPerSecond);
  // Before 1970 and far outside the clock's own range.
  clock->Set(sys_days{1900y / January / 1});
  EXPECT_EQ(DateTime::UtcNow().ToString(), "1900-01-01 00:00:00");
  // West of UTC, the ends of the calendar are kept rather than wrapped.
  EXPECT_EQ(DateTime{}.ToLocalTime().ticks, 0);
  // With the offset at -1 hour, going to UTC would add an hour past the last tick, so the result
  // stops at MaxTicks. The extra parentheses keep the commas inside the braces from splitting the
  // macro's arguments.
  EXPECT_EQ((DateTime{DateTime::MaxTicks, DateTimeKind::Local}.ToUniversalTime().ticks), DateTime::MaxTicks);
}

TEST(DateTimeText, DefaultAndShortDate) {
  DateTime d{kMarch1Noon + 3 * kHour + 4 * 60 * DateTime::TicksPerSecond + 5 * DateTime::TicksPerSecond};
  EXPECT_EQ(d.ToString(), "2024-03-01 15:04:05");
  EXPECT_EQ(d.ToShortDateString(), "2024-03-01");
  EXPECT_EQ(DateTime{}.ToString(), "0001-01-01 00:00:00");
  // The last tick is 0.9999999 s into its second, so the fraction is cut off; rounding would leave
  // the calendar.
  EXPECT_EQ(DateTime{DateTime::MaxTicks}.ToString(), "9999-12-31 23:59:59");
  EXPECT_EQ((DateTime{100} + TimeSpan(50)).ticks, 150);
  EXPECT_EQ((DateTime{100} - DateTime{30}).count(), 70);
  // Equality looks at the ticks alone, which is why the tests above check the kind separately.
  EXPECT_TRUE((DateTime{5, DateTimeKind::Utc} == DateTime{5, DateTimeKind::Local}));
  EXPECT_LT(DateTime{4}, DateTime{5});
}

}  // namespace
