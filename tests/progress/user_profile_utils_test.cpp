// The profile in the settings store: exact stored texts, round trips, and recovery from damaged entries.
#include "progress/user_profile_utils.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "tests/progress/profile_test_util.hpp"

namespace {

using profile_test::StoreWorld;
using namespace std::chrono;

// Checks how a profile becomes entries of the settings store and comes back. WriteProfileOnDevice
// stamps the save time and stores the level as an integer, the name, maps and dates as texts;
// reopening the store drops what never reached the file, and ReadProfileFromDevice parses the
// entries again. Damaged texts are set directly into the store, and a log capture counts the
// warnings that reading gives. The expected dates rest on the fixture's clock, which starts at
// noon UTC on 1 March 2024 with a local offset of two hours.
constexpr int64_t kMarch1Noon = 638'448'912'000'000'000;
constexpr int64_t kHour = 3600 * DateTime::TicksPerSecond;

class ProfileStore : public StoreWorld {
 protected:
  // Uses values that would betray a mix-up: eleven counts run from 1 to 11, one more is negative
  // under a key with digits and underscores, and the levels are added out of numeric order.
  std::shared_ptr<UserProfile> Full() {
    auto p = std::make_shared<UserProfile>();
    p->name = "Ann Lee";
    p->current_level = 12;
    p->next_live_time = DateTime::Now() + minutes(20);
    int32_t count = 1;
    for (const char* key :
         {"live", "seed", "spoon", "finger", "hand", "shaker", "bombs", "rainbow", "ladybird", "move", "time"})
      (*p)[key] = count++;
    (*p)["pack_of_10"] = -4;
    for (int32_t level : {3, 1, 10, 2}) p->SetScore(level, level * 100);
    return p;
  }
  // Takes the profile by reference because the write sets its lastSave, which a caller may check
  // afterwards.
  std::shared_ptr<UserProfile> SaveAndReload(UserProfile& p) {
    UserProfileUtils::WriteProfileOnDevice(p);
    OpenStore();  // only what was flushed to the file comes back
    return UserProfileUtils::ReadProfileFromDevice();
  }
};

TEST_F(ProfileStore, AFullProfileComesBackWhole) {
  auto saved = Full();
  auto back = SaveAndReload(*saved);
  EXPECT_EQ(back->name, "Ann Lee");
  EXPECT_EQ(back->current_level, 12);
  EXPECT_EQ(back->inventory, saved->inventory);  // same pairs in the same order
  EXPECT_EQ(back->score, saved->score);
  EXPECT_EQ(back->lastSave.ticks, kMarch1Noon);
  EXPECT_EQ(back->lastSave.kind, DateTimeKind::Utc);
  EXPECT_EQ(saved->lastSave.ticks, kMarch1Noon);  // the write stamps the record it was given
  EXPECT_EQ(back->next_live_time.ticks, saved->next_live_time.ticks);
  EXPECT_EQ(back->next_live_time.kind, DateTimeKind::Local);
}

TEST_F(ProfileStore, ANextLifeSavedInOneZoneIsDueAtTheSameInstantInAnother) {
  auto saved = Full();
  UserProfileUtils::WriteProfileOnDevice(*saved);
  clock->SetLocalOffset(-5 * 3600);  // travelled from two hours east of UTC to five hours west
  OpenStore();
  auto back = UserProfileUtils::ReadProfileFromDevice();
  EXPECT_EQ(back->next_live_time.kind, DateTimeKind::Local);
  // Due at 14:20 local, stored as 12:20 UTC and read at the new offset as 07:20: seven hours less
  // on the dial, with the same twenty minutes left to wait.
  EXPECT_EQ(back->next_live_time.ticks, saved->next_live_time.ticks - 7 * kHour);
  EXPECT_EQ((back->next_live_time - DateTime::Now()), minutes(20));
  EXPECT_EQ(back->inventory, saved->inventory);
}

TEST_F(ProfileStore, StoredTextsAreExactly) {
  UserProfile p;
  p.current_level = 3;
  p["live"] = 5;
  p["seed"] = 300;
  p.SetScore(1, 1200);
  p.SetScore(2, 850);
  UserProfileUtils::WriteProfileOnDevice(p);
  OpenStore();
  EXPECT_TRUE(store().HasKey("Profile_name"));
  // The fallback "?" tells a stored empty text from a missing key.
  EXPECT_EQ(store().GetString("Profile_name", "?"), "");
  EXPECT_EQ(store().GetInt("Profile_current_level"), 3);
  EXPECT_EQ(store().GetString("Profile_current_level", "not text"), "not text");  // an integer, not a text
  EXPECT_EQ(store().GetString("Profile_inventory"), "live:5;seed:300");
  EXPECT_EQ(store().GetString("Profile_score"), "1:1200;2:850");
  // The kind sits in the top two bits above the ticks. Utc adds 2^62, so 4611686018427387904 +
  // 638448912000000000 gives this number.
  EXPECT_EQ(store().GetString("Profile_last_save"), "5250134930427387904");
  EXPECT_EQ(store().GetString("Profile_next_live_time", "?"), "0");

  // Negative counts, and a due time of 14:30 local two hours east of UTC.
  p["live"] = -1;
  p.SetScore(7, 2147483647);
  p.next_live_time = {kMarch1Noon + 2 * kHour + kHour / 2, DateTimeKind::Local};
  UserProfileUtils::WriteProfileOnDevice(p);
  EXPECT_EQ(store().GetString("Profile_inventory"), "live:-1;seed:300");
  EXPECT_EQ(store().GetString("Profile_score"), "1:1200;2:850;7:2147483647");
  // A local time is stored as its UTC ticks with the top bit set: 14:30 becomes 12:30 UTC,
  // 638448930000000000, and less 2^63 that is this negative number. Storing UTC is what keeps the
  // due instant through a change of zone.
  EXPECT_EQ(store().GetString("Profile_next_live_time"), "-8584923106854775808");
}

TEST_F(ProfileStore, ItemsNeverSetAreNotWrittenAndEmptyMapsAreEmptyTexts) {
  UserProfile p;
  EXPECT_EQ(p["move"], 0);
  EXPECT_EQ(p["time"], 0);
  auto back = SaveAndReload(p);
  // An empty map must still write its entry; skipping the key would let the items of an older save
  // return.
  EXPECT_TRUE(store().HasKey("Profile_inventory"));
  EXPECT_EQ(store().GetString("Profile_inventory", "?"), "");
  EXPECT_EQ(store().GetString("Profile_score", "?"), "");
  EXPECT_TRUE(back->inventory.empty());
  EXPECT_TRUE(back->score.empty());
}

TEST_F(ProfileStore, AnEmptyStoreGivesTheDefaultProfile) {
  Log::Capture log;
  auto p = UserProfileUtils::ReadProfileFromDevice();
  EXPECT_EQ(p->name, "");
  EXPECT_EQ(p->current_level, 1);
  EXPECT_TRUE(p->inventory.empty());
  EXPECT_TRUE(p->score.empty());
  EXPECT_EQ(p->lastSave.ticks, 0);
  EXPECT_EQ(p->lastSave.kind, DateTimeKind::Unspecified);
  EXPECT_EQ(p->next_live_time.ticks, 0);
  // Missing keys mean a first start, not damage, so they give no warning.
  EXPECT_TRUE(log.lines().empty());

  // A stored 0 is treated like a missing level and becomes 1, while 9999 below comes back
  // unclamped.
  store().SetInt("Profile_current_level", 0);
  EXPECT_EQ(UserProfileUtils::ReadProfileFromDevice()->current_level, 1);
  store().SetInt("Profile_current_level", 9999);
  EXPECT_EQ(UserProfileUtils::ReadProfileFromDevice()->current_level, 9999);
}

TEST_F(ProfileStore, WithoutAStoreNothingIsWrittenAndTheDefaultIsRead) {
  world.set_settings(nullptr);
  UserProfile p;
  p.current_level = 5;
  UserProfileUtils::WriteProfileOnDevice(p);
  UserProfileUtils::WriteProfileOnDevice(std::shared_ptr<UserProfile>());
  EXPECT_EQ(p.lastSave.ticks, 0);
  EXPECT_EQ(UserProfileUtils::ReadProfileFromDevice()->current_level, 1);
}

// One damaged entry in one stored text: the entry is skipped with a warning naming the key, and
// everything else of the profile is kept.
TEST_F(ProfileStore, ADamagedEntryIsSkippedAndTheRestKept) {
  struct Case {
    const char* key;
    const char* text;
    const char* kept;  // the map as written again, or the date word as written again
    int warnings;
  };
  // The text is cut at ';' and each piece at ':', and a faulty piece costs one warning, so the two
  // empty pieces in "live:5;;seed:300;" cost two. Of a repeated key the first value stays. A third
  // field is ignored, and a plus sign or spaces around a number are accepted, but a space before
  // an item key belongs to it. Numbers beyond int32_t are refused, not wrapped: 4294967297 is 2^32
  // + 1 and would wrap to level 1. 3155378976000000000 is one tick past the end of year 9999.
  const Case cases[] = {
      {"Profile_inventory", "live:5;seed;spoon:2", "live:5;spoon:2", 1},
      {"Profile_inventory", "live:x5;seed:300", "seed:300", 1},
      {"Profile_inventory", "live:2147483648;seed:300", "seed:300", 1},
      {"Profile_inventory", "live:;seed:300", "seed:300", 1},
      {"Profile_inventory", "live:5;;seed:300;", "live:5;seed:300", 2},
      {"Profile_inventory", "live:5;live:7;seed:1", "live:5;seed:1", 1},
      {"Profile_inventory", "live:5:9;seed:+3; hand: -2 ", "live:5;seed:3; hand:-2", 0},
      {"Profile_inventory", "live:1-2;seed:--3;hand:+-4;move:0x10;time:1.5", "", 5},
      {"Profile_score", "1:1200;two:850;3:10", "1:1200;3:10", 1},
      {"Profile_score", "1:1200;2:;:5;3:10", "1:1200;3:10", 2},
      {"Profile_score", "1:1200;1:1300", "1:1200", 1},
      {"Profile_score", "4294967297:1;2:2", "2:2", 1},
      {"Profile_last_save", "12abc", "0", 1},
      {"Profile_last_save", "99999999999999999999", "0", 1},
      {"Profile_last_save", "3155378976000000000", "0", 1},
      {"Profile_next_live_time", "-", "0", 1},
      {"Profile_next_live_time", " 5250134930427387904 ", "5250134930427387904", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = \"" + c.text + "\"");
    auto good = Full();
    good->next_live_time = {};
    UserProfileUtils::WriteProfileOnDevice(*good);
    // This must follow the write, which stamps the clock's time, and come before the case's text,
    // which replaces the "0" when the key is Profile_last_save.
    store().SetString("Profile_last_save", "0");  // the good dates are both the zero date
    store().SetString(c.key, c.text);

    Log::Capture log;
    auto back = UserProfileUtils::ReadProfileFromDevice();
    int warnings = 0;
    for (const auto& line : log.lines()) {
      EXPECT_EQ(line.level, LogLevel::Warning) << line.text;
      EXPECT_NE(line.text.find(c.key), std::string::npos) << line.text;
      ++warnings;
    }
    EXPECT_EQ(warnings, c.warnings);

    const std::string key = c.key;
    EXPECT_EQ(UserProfileUtils::InventoryText(*back),
              key == "Profile_inventory" ? c.kept : UserProfileUtils::InventoryText(*good));
    EXPECT_EQ(UserProfileUtils::ScoreText(*back), key == "Profile_score" ? c.kept : UserProfileUtils::ScoreText(*good));
    // ToBinary carries the kind as well as the ticks, so one comparison covers both.
    EXPECT_EQ(std::to_string(back->lastSave.ToBinary()), key == "Profile_last_save" ? c.kept : "0");
    EXPECT_EQ(std::to_string(back->next_live_time.ToBinary()), key == "Profile_next_live_time" ? c.kept : "0");
    EXPECT_EQ(back->name, "Ann Lee");
    EXPECT_EQ(back->current_level, 12);
  }
}

// Returns one piece more than there are separators, empty ones included: "a;;b;" gives "a", "",
// "b" and "", and an empty text gives one empty piece.
std::vector<std::string> SplitAll(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

// Random and mutated texts in every stored text: reading never fails, every piece is either kept
// (matching what the piece says) or reported, and what is kept writes and reads back unchanged.
TEST_F(ProfileStore, FuzzedTextsAreReadPieceByPiece) {
  // The fixed seed gives the same texts in each run, so a failing round can be repeated.
  std::mt19937 rng(20240301);
  const std::string alphabet = "0123456789::;;-+ ablive\t\x7f\xff";
  const std::vector<std::string> seeds = {"live:5;seed:300;spoon:2", "1:1200;2:850;10:7", "5250134930427387904",
                                          "-8584923106854775808"};
  auto randomText = [&] {
    std::string t(rng() % 40, ' ');
    for (char& ch : t) ch = alphabet[rng() % alphabet.size()];
    return t;
  };
  auto mutated = [&](std::string t) {
    for (int edits = 1 + int(rng() % 4); edits > 0; --edits) {
      // The position may equal the length, which lets an insertion append; erasing and replacing
      // then do nothing.
      size_t at = t.empty() ? 0 : rng() % (t.size() + 1);
      char ch = alphabet[rng() % alphabet.size()];
      switch (rng() % 3) {
        case 0:
          t.insert(t.begin() + long(at), ch);
          break;
        case 1:
          if (at < t.size()) t.erase(at, 1);
          break;
        default:
          if (at < t.size()) t[at] = ch;
          break;
      }
    }
    return t;
  };
  const char* keys[] = {"Profile_inventory", "Profile_score", "Profile_last_save", "Profile_next_live_time"};
  for (int round = 0; round < 3000; ++round) {
    const int which = round % 4;
    const std::string text = round % 2 ? randomText() : mutated(seeds[size_t(which)]);
    SCOPED_TRACE(std::string(keys[which]) + " = \"" + text + "\"");
    // Leaves the level and one text as the sole entries. Missing ones give no warning, so each
    // warning counted below is about that text.
    store().DeleteAll();
    store().SetInt("Profile_current_level", 4);
    store().SetString(keys[which], text);

    Log::Capture log;
    auto back = UserProfileUtils::ReadProfileFromDevice();
    const size_t warnings = log.lines().size();
    EXPECT_EQ(back->current_level, 4);

    if (which < 2) {
      // SplitAll would give one empty piece for an empty text, but the reader takes it as an empty
      // map without a warning.
      const std::vector<std::string> pieces = text.empty() ? std::vector<std::string>{} : SplitAll(text, ';');
      const size_t kept = which == 0 ? back->inventory.size() : back->score.size();
      // Each piece either adds one entry or gives one warning, repeated keys included:
      // "live:5;live:7;seed:1" has three pieces, keeps two and warns once.
      EXPECT_EQ(kept + warnings, pieces.size());
      // Each kept pair is said by some piece of the text.
      auto said = [&](const std::string& key, int32_t count) {
        for (const std::string& piece : pieces) {
          std::vector<std::string> parts = SplitAll(piece, ':');
          if (parts.size() < 2) continue;
          bool keyMatches =
              which == 0 ? parts[0] == key : std::strtoll(parts[0].c_str(), nullptr, 10) == std::stoll(key);
          // strtoll is looser than the reader, taking 12 from "12ab", so a match shows where a
          // kept pair came from, not that its piece was well formed.
          if (keyMatches && std::strtoll(parts[1].c_str(), nullptr, 10) == count) return true;
        }
        return false;
      };
      if (which == 0)
        for (const auto& [key, count] : back->inventory) EXPECT_TRUE(said(key, count)) << key;
      else
        for (const auto& [level, count] : back->score) EXPECT_TRUE(said(std::to_string(level), count)) << level;
    } else {
      const DateTime& date = which == 2 ? back->lastSave : back->next_live_time;
      if (warnings > 0) {
        // A date text is a single entry, refused as a whole with one warning and leaving the zero
        // date.
        EXPECT_EQ(warnings, 1u);
        EXPECT_EQ(date.ticks, 0);
      }
    }

    // What was kept writes and reads back unchanged, without a word.
    log.Clear();
    UserProfile again;
    UserProfileUtils::ReadInventoryText(UserProfileUtils::InventoryText(*back), again);
    UserProfileUtils::ReadScoreText(UserProfileUtils::ScoreText(*back), again);
    // The clock's offset does not change between the two conversions, so a local date gets its own
    // ticks back.
    UserProfileUtils::ReadDateText("next", std::to_string(back->next_live_time.ToBinary()), again.next_live_time);
    UserProfileUtils::ReadDateText("last", std::to_string(back->lastSave.ToBinary()), again.lastSave);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(again.inventory, back->inventory);
    EXPECT_EQ(again.score, back->score);
    EXPECT_EQ(again.next_live_time.ticks, back->next_live_time.ticks);
    EXPECT_EQ(again.lastSave.ticks, back->lastSave.ticks);
    // A failed EXPECT does not leave the loop; stopping here keeps the report to the first failing
    // text.
    if (HasFailure()) break;
  }
}

}  // namespace
