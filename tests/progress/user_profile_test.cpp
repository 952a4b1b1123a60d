// Item counts, best scores, emptiness and the choice of the later saved profile.
#include "progress/user_profile.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "progress/user_profile_utils.hpp"

namespace {

// Pins down the in-memory rules of a profile, with no store or clock set up. Item access through
// [] reads a missing item as 0 and adds an entry just on a write, scores keep their maximum, and
// IsEmpty looks at the level and the counts. The last tests cover the choice between two profiles
// by save time and the one-line text. Each test builds its own profiles, so they share no state.
TEST(UserProfileItems, ReadingNeverCreatesWritingDoes) {
  UserProfile p;
  EXPECT_EQ(p["spoon"], 0);
  int32_t read = p["spoon"];
  EXPECT_EQ(read, 0);
  EXPECT_TRUE(p.inventory.empty());

  p["seed"] -= 30;  // no clamping: callers check before they take
  p["live"] = 5;
  p["live"] += 2;
  // Both sides are item expressions, yet the count is copied: move becomes 7.
  p["move"] = p["live"];
  EXPECT_EQ(p["seed"], -30);
  EXPECT_EQ(p["live"], 7);
  EXPECT_EQ(p["move"], 7);
  ASSERT_EQ(p.inventory.size(), 3u);
  EXPECT_EQ(p.inventory.begin()->first, "seed");  // the order of first addition

  const UserProfile& view = p;
  EXPECT_EQ(view["live"], 7);
  EXPECT_EQ(view["time"], 0);
  EXPECT_EQ(p.inventory.size(), 3u);
}

TEST(UserProfileScores, ABestScoreNeverGoesDown) {
  struct Step {
    int32_t level;
    int32_t value;
    int32_t best;
  };
  // A level without a score counts as 0, so -10 on level 2 is raised to 0.
  const Step steps[] = {{4, 500, 500}, {4, 300, 500}, {4, 501, 501}, {2, -10, 0}, {2, 0, 0}};
  UserProfile p;
  EXPECT_EQ(p.GetScore(4), 0);
  for (const Step& s : steps) {
    p.SetScore(s.level, s.value);
    EXPECT_EQ(p.GetScore(s.level), s.best) << "level " << s.level << " after " << s.value;
  }
  EXPECT_EQ(p.GetScore(99), 0);
  EXPECT_EQ(p.score.size(), 2u);  // a negative score still made its entry, at 0
}

TEST(UserProfileEmpty, LevelAndPositiveCounts) {
  struct Case {
    int32_t level;
    int32_t seeds;
    bool empty;
  };
  for (const Case& c : {Case{1, 0, true}, Case{0, 0, true}, Case{1, 1, false}, Case{2, 0, false}, Case{1, -3, true}}) {
    UserProfile p;
    p.current_level = c.level;
    p["seed"] = c.seeds;
    // An entry with count 0 is present in each case, so emptiness cannot be judged by the number
    // of entries.
    p["live"] = 0;
    EXPECT_EQ(p.IsEmpty(), c.empty) << "level " << c.level << ", seeds " << c.seeds;
  }
  EXPECT_TRUE(UserProfile{}.IsEmpty());
}

TEST(UserProfileVersions, TheLaterSaveWinsAndATieGivesTheFirst) {
  auto a = std::make_shared<UserProfile>();
  auto b = std::make_shared<UserProfile>();
  a->lastSave = {1000, DateTimeKind::Utc};
  b->lastSave = {1000, DateTimeKind::Utc};
  // Shared pointers compare by address, so swapping the arguments shows that a tie goes by
  // position.
  EXPECT_EQ(UserProfileUtils::GetLastVersion(a, b), a);
  EXPECT_EQ(UserProfileUtils::GetLastVersion(b, a), b);
  b->lastSave.ticks = 1001;
  EXPECT_EQ(UserProfileUtils::GetLastVersion(a, b), b);
  EXPECT_EQ(UserProfileUtils::GetLastVersion(b, a), b);
}

TEST(UserProfileText, DescribesTheProfile) {
  UserProfile p;
  p.name = "Ann";
  p.current_level = 7;
  p.SetScore(1, 10);
  p.SetScore(3, 10);
  p.lastSave = {638'448'912'000'000'000, DateTimeKind::Utc};
  EXPECT_EQ(p.ToString(),
            "Name: Ann, Current level: 7, Score count: 2, Last save: 2024-03-01 12:00:00, Next live time: 0001-01-01");
}

}  // namespace
