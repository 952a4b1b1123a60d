// The shop through the real game loop: buying with enough seeds and without, and the extra moves
// and extra time bought there saving a level.
#include <gtest/gtest.h>

#include "board/level_profile.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/item_counter.hpp"
#include "progress/profile_assistant.hpp"
#include "progress/tamber_store_assistant.hpp"
#include "session/session_assistant.hpp"
#include "tests/scenarios/progress_scenario.hpp"
#include "tests/support/line_of_three.hpp"

namespace {

using progress_scenario::SavedGame;

constexpr long kLong = 60 * 120;

class ShopScenario : public SavedGame {
 protected:
  int Count(const std::string& key) { return driver->State()["profile"]["inventory"].value(key, -1); }
  SceneObject* Offer(const std::string& id) { return SceneObject::Find("Offer_" + id); }
  SceneObject* BuyButton(const std::string& id) {
    SceneObject* offer = Offer(id);
    return offer ? offer->FindChild("BuyButton") : nullptr;
  }
  void OpenStore() {
    ASSERT_TRUE(driver->Click("ShopButton"));
    driver->Step(40);
    ASSERT_EQ(driver->page(), "Store");
  }
};

TEST_F(ShopScenario, BuyingASpoonSpendsItsPriceAndAShortOfferSaysWhy) {
  Save("live:5;seed:100", 1);
  Boot(Options());
  driver->Step(3);
  OpenStore();
  EXPECT_EQ(TextOf("Store", "Count"), "100") << "the seeds on the page";
  EXPECT_EQ(TextOf("Offer_spoon", "Count"), "0");
  Tap(BuyButton("spoon"));
  driver->Step(2);
  EXPECT_EQ(Count("seed"), 10);
  EXPECT_EQ(Count("spoon"), 3);
  EXPECT_EQ(TextOf("Offer_spoon", "Count"), "3") << "every counter follows";
  EXPECT_EQ(TextOf("Store", "Count"), "10");
  EXPECT_NE(World::current().settings()->GetString("Profile_inventory").find("spoon:3"), std::string::npos)
      << "saved a frame after the purchase";

  // Now nothing but nothing else is affordable: the buttons give way to the reason.
  EXPECT_FALSE(BuyButton("finger")->activeSelf());
  EXPECT_EQ(TextOf("Offer_finger", "Shortage"), "Need more seeds");

  // A purchase asked for from elsewhere changes nothing and the shop says why.
  TamberStoreAssistant::main()->Purchase(120, "finger", 3);
  driver->Step(20);
  EXPECT_EQ(Count("seed"), 10);
  EXPECT_EQ(Count("finger"), -1) << "no entry made";
  EXPECT_EQ(driver->page(), "Store");
  EXPECT_EQ(TextOf("Store", "Notice"), "Not enough seeds for Magic finger: 110 more needed");

  // Seeds from anywhere bring the buttons back at the next refresh.
  UserProfile& profile = *ProfileAssistant::main()->local_profile;
  profile["seed"] = 500;
  ItemCounter::RefreshAll();
  EXPECT_TRUE(BuyButton("finger")->activeSelf());
  Tap(BuyButton("finger"));
  driver->Step(20);
  EXPECT_EQ(Count("finger"), 3);
  EXPECT_EQ(TextOf("Store", "Notice"), "") << "a purchase that goes through clears the reason";
}

// One move (or three seconds) for the 100 points needed: the level always runs out.
std::shared_ptr<LevelProfile> Short(Limitation limit) {
  auto p = test_support::LineOfThree(1, 100, 200, 300);
  p->limitation = limit;
  p->duration = 3;
  return p;
}

struct Extra {
  Limitation limit;
  const char* item;
  const char* button;
};

class ExtraItem : public ShopScenario, public ::testing::WithParamInterface<Extra> {};

TEST_P(ExtraItem, AnItemBoughtOnThePopupKeepsTheLevelGoingAndIsSpent) {
  const Extra e = GetParam();
  Save("live:5;seed:100", 1);
  DriverOptions o = Options();
  o.startOnMap = false;
  o.profile = Short(e.limit);
  Boot(o);
  ASSERT_TRUE(driver->RunUntilCalm(kLong));
  if (e.limit == Limitation::Moves) driver->Swap(2, 2, Side::Right);
  ASSERT_TRUE(driver->RunUntil([&] { return driver->page() == "NoMoreMoves"; }, kLong)) << driver->page();
  driver->Step(60);

  // Without one the popup offers it in the button's place; buying it brings the button back.
  EXPECT_FALSE(driver->Click(e.button));
  EXPECT_EQ(Count("seed"), 100);
  ASSERT_TRUE(driver->Click("BuyButton"));
  driver->Step(2);
  ASSERT_EQ(Count(e.item), 1);
  ASSERT_EQ(Count("seed"), 50);
  EXPECT_EQ(driver->page(), "NoMoreMoves");
  EXPECT_EQ(TextOf(e.button, "Text"), "1") << "the count on the button";
  const nlohmann::json before = driver->State();
  ASSERT_TRUE(driver->Click(e.button));
  driver->Step(2);
  const nlohmann::json after = driver->State();
  EXPECT_EQ(after["page"], "Field");
  EXPECT_EQ(Count(e.item), 0) << "spent";
  if (e.limit == Limitation::Moves) {
    EXPECT_EQ(after["movesLeft"].get<int>(), before["movesLeft"].get<int>() + 5);
  } else {
    EXPECT_GT(after["timeLeft"].get<float>(), before["timeLeft"].get<float>() + 14);
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, ExtraItem,
                         ::testing::Values(Extra{Limitation::Moves, "move", "ExtraMovesButton"},
                                           Extra{Limitation::Time, "time", "ExtraTimeButton"}));

}  // namespace
