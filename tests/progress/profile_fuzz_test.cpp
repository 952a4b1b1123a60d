// Damaged saved games, byte by byte and entry by entry: starting up never crashes or throws, and what is
// read survives the next save unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/log.hpp"
#include "progress/user_profile_utils.hpp"
#include "tests/progress/profile_test_util.hpp"

namespace {

using profile_test::StoreWorld;

class ProfileFuzz : public StoreWorld {
 protected:
  std::mt19937 rng{0xF1A5Cu};
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  // Reads the profile as a start of the game does, then saves and reads it again: the second reading
  // must give what the first did.
  void Probe() {
    std::shared_ptr<UserProfile> first;
    ASSERT_NO_THROW(OpenStore());
    ASSERT_NO_THROW(first = UserProfileUtils::ReadProfileFromDevice());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->current_level, 0) << "a missing or 0 level reads as level 1";
    if (!store().unreadable().empty()) return;
    UserProfileUtils::WriteProfileOnDevice(*first);
    OpenStore();
    const auto again = UserProfileUtils::ReadProfileFromDevice();
    EXPECT_EQ(again->name, first->name);
    EXPECT_EQ(again->current_level, first->current_level);
    EXPECT_EQ(again->inventory, first->inventory);
    EXPECT_EQ(again->score, first->score);
    EXPECT_EQ(again->next_live_time.ticks, first->next_live_time.ticks);
  }

  std::string Bytes() {
    std::ifstream in(store().path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Put(const std::string& bytes) { std::ofstream(store().path(), std::ios::binary | std::ios::trunc) << bytes; }

  std::string Garbage() {
    static const std::string pieces[] = {":",           ";",
                                         "-",           "+",
                                         " ",           "0",
                                         "7",           "2147483648",
                                         "-2147483649", "9223372036854775808",
                                         "live",        "seed",
                                         "\xC3\xA9",    std::string(1, '\0'),
                                         "\xFF",        "1:2:3",
                                         "::",          ";;",
                                         "-0",          "x"};
    std::string text;
    for (int n = Uniform(0, 12); n > 0; --n) text += pieces[Uniform(0, int(std::size(pieces)) - 1)];
    return text;
  }
};

TEST_F(ProfileFuzz, DamagedEntriesAndBytesNeverStopTheStart) {
  Log::Capture quiet;  // thousands of warnings about skipped entries are the point, not noise to print
  UserProfile saved;
  saved.name = "Kim";
  saved.current_level = 9;
  saved["live"] = 3;
  saved["seed"] = 250;
  saved.SetScore(1, 900);
  saved.SetScore(2, 40);
  UserProfileUtils::WriteProfileOnDevice(saved);
  const std::string good = Bytes();
  ASSERT_FALSE(good.empty());

  const char* keys[] = {UserProfileUtils::kName,         UserProfileUtils::kCurrentLevel, UserProfileUtils::kLastSave,
                        UserProfileUtils::kNextLiveTime, UserProfileUtils::kInventory,    UserProfileUtils::kScore};
  for (int i = 0; i < 1500 && !HasFailure(); ++i) {
    // Entries that the store reads but the profile must make sense of.
    OpenStore();
    for (int n = Uniform(1, 3); n > 0; --n) {
      const char* key = keys[Uniform(0, 5)];
      if (Uniform(0, 3) == 0) {
        store().SetInt(key, Uniform(-3, 3) * 700000001);
      } else {
        store().SetString(key, Garbage());
      }
    }
    ASSERT_TRUE(store().Save());
    Probe();
  }
  for (int i = 0; i < 1500 && !HasFailure(); ++i) {
    // The file itself damaged: flipped, cut, grown or emptied in places.
    std::string bytes = good;
    switch (Uniform(0, 3)) {
      case 0:
        bytes[size_t(Uniform(0, int(bytes.size()) - 1))] ^= char(1 << Uniform(0, 7));
        break;
      case 1:
        bytes.resize(size_t(Uniform(0, int(bytes.size()) - 1)));
        break;
      case 2:
        bytes.insert(size_t(Uniform(0, int(bytes.size()))), Garbage());
        break;
      default:
        bytes.erase(size_t(Uniform(0, int(bytes.size()) - 1)), size_t(Uniform(1, 30)));
        break;
    }
    Put(bytes);
    Probe();
    Put(good);
  }
}

}  // namespace
