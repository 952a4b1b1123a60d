// The shop's parts on their own: purchases, buy buttons on and off the "Store" page, counters and masks.
#include <gtest/gtest.h>

#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_text.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/item_counter.hpp"
#include "progress/item_mask.hpp"
#include "progress/profile_assistant.hpp"
#include "progress/tamber_store_assistant.hpp"
#include "progress/tamber_store_purchaser.hpp"
#include "tests/progress/profile_test_util.hpp"

namespace {

using profile_test::StoreWorld;

// Build must run first in each test: it stores the inventory, creates pages, owner and shop, and
// steps two frames so the owner has read the profile. Until then owner is null and profile() must
// not be called.
class Shop : public StoreWorld {
 protected:
  void Build(const std::string& inventory) {
    // Marks the first run as over. Otherwise the owner's starting gift would replace the lives and
    // seeds a test asked for.
    store().SetInt("FirstPass", 1);
    // Stored before the owner exists, because the owner reads the saved text once when it starts.
    store().SetString("Profile_inventory", inventory);
    UIAssistant* pages = SceneObject::Create("UIAssistant")->AddBehaviour<UIAssistant>();
    for (const char* name : {"LevelList", "Store"}) {
      Page p;
      p.name = name;
      p.default_page = std::string(name) == "LevelList";
      pages->pages.push_back(p);
    }
    ui = pages;
    owner = SceneObject::Create("ProfileAssistant")->AddBehaviour<ProfileAssistant>();
    shop = SceneObject::Create("Shop")->AddBehaviour<TamberStoreAssistant>();
    shop->items = {{"Spoon", "spoon", "Crushes a chip"}, {"Seeds", "seed", ""}};
    Frames(2);
  }
  // Builds a card with a buy button and price label. The purchaser's fields are filled while the
  // card is inactive, and only then is it activated; the frame after that lets it write the price
  // and set up the button before a test looks at them.
  TamberStorePurchaser* Offer(int price, const std::string& id, int count) {
    SceneObject* card = SceneObject::Create("Offer");
    card->SetActive(false);  // as on a hidden page: it is filled in before it shows
    SceneObject* button = SceneObject::Create("Buy", card);
    button->AddBehaviour<Button>();
    UIText* priceText = SceneObject::Create("Price", button)->AddBehaviour<UIText>();
    TamberStorePurchaser* offer = card->AddBehaviour<TamberStorePurchaser>();
    offer->purchaseButton = button->GetBehaviour<Button>();
    offer->price = priceText;
    offer->seedsCount = price;
    offer->goodId = id;
    offer->goodCount = count;
    card->SetActive(true);
    Frames(1);
    return offer;
  }
  UserProfile& profile() { return *owner->local_profile; }
  std::string Saved() { return store().GetString("Profile_inventory"); }

  UIAssistant* ui = nullptr;
  ProfileAssistant* owner = nullptr;
  TamberStoreAssistant* shop = nullptr;
};

TEST_F(Shop, TheLastSeedsBuyAndTheNextOfferOpensTheStoreWithNothingChanged) {
  Build("live:5;seed:100");
  // The price equals the seeds owned, so 100 - 100 leaves 0 and the purchase still goes through.
  // Only a balance below the price is refused.
  shop->Purchase(100, "spoon", 3);
  EXPECT_EQ(profile()["seed"], 0);
  EXPECT_EQ(profile()["spoon"], 3) << "an item never owned gets its entry";
  EXPECT_EQ(Saved(), "live:5;seed:100") << "written a frame later";
  Frames(1);
  EXPECT_EQ(Saved(), "live:5;seed:0;spoon:3");
  EXPECT_EQ(ui->GetCurrentPage(), "LevelList");

  Log::Capture log;
  shop->Purchase(1, "spoon", 3);
  EXPECT_EQ(ui->GetCurrentPage(), "Store");
  EXPECT_EQ(profile()["spoon"], 3);
  EXPECT_EQ(profile()["seed"], 0);
  // The shortfall is price minus balance, 1 - 0, and the name comes from the catalogue entry whose
  // id is "spoon".
  EXPECT_EQ(shop->notice, "Not enough seeds for Spoon: 1 more needed");
  // Two frames outlast the one-frame delay of a purchase's save, so a pending write would show up
  // here.
  Frames(2);
  EXPECT_EQ(Saved(), "live:5;seed:0;spoon:3") << "nothing saved for a refused purchase";
}

TEST_F(Shop, ABuyButtonHidesOnlyOnTheStorePageWhileTheSeedsFallShort) {
  Build("live:5;seed:50");
  TamberStorePurchaser* offer = Offer(90, "spoon", 3);
  SceneObject* button = offer->purchaseButton->sceneObject();
  EXPECT_EQ(offer->price->text, "90");
  EXPECT_TRUE(button->activeSelf()) << "elsewhere it shows, and pressing it opens the shop";
  // With 50 seeds against a price of 90 the purchase is refused, which turns to the store page.
  // The button hides within the same call, as no frame is stepped before the next checks.
  button->GetBehaviour<Button>()->onClick.Invoke();
  EXPECT_EQ(ui->GetCurrentPage(), "Store");
  EXPECT_FALSE(button->activeSelf()) << "on the shop's own page a short offer hides";
  profile()["seed"] = 90;
  // Changing the profile directly notifies nobody. The offer compares the balance with its price
  // again when the counters are refreshed, and 90 against 90 is enough to show the button.
  ItemCounter::RefreshAll();
  EXPECT_TRUE(button->activeSelf());
  button->GetBehaviour<Button>()->onClick.Invoke();
  EXPECT_EQ(profile()["spoon"], 3);
  EXPECT_FALSE(button->activeSelf()) << "spent down to 0 again";
}

// The counter is made before any profile owner exists, so its first refresh must cope with having
// no profile. The "?" proves that the "0" was really written. Build then brings it to 4 without an
// explicit refresh, while a direct edit to 7 stays unseen until RefreshAll.
TEST_F(Shop, CountersShowZeroUntilTheProfileIsReadAndFollowEveryRefresh) {
  SceneObject* o = SceneObject::Create("Counter");
  UIText* text = o->AddBehaviour<UIText>();
  o->AddBehaviour<ItemCounter>()->itemID = "spoon";
  text->text = "?";
  ItemCounter::RefreshAll();
  EXPECT_EQ(text->text, "0");
  Build("spoon:4");
  EXPECT_EQ(text->text, "4");
  profile()["spoon"] = 7;
  EXPECT_EQ(text->text, "4");
  ItemCounter::RefreshAll();
  EXPECT_EQ(text->text, "7");
  o->Destroy();
  Frames(1);
  ItemCounter::RefreshAll();  // a gone counter is simply not called
}

// One comparison, read with the owned count on the left: count, mustBe, value. The last field is
// the expected visibility of the mask's children.
struct MaskCase {
  ItemMask::ComparisonOperator mustBe;
  int value;
  int count;
  bool visible;
};

class Masks : public Shop, public ::testing::WithParamInterface<MaskCase> {};

// The mask's fields are set before the first frame, so its first comparison already uses them. Two
// children are checked because the result applies to each child, while the mask's own object is
// left active.
TEST_P(Masks, ShowTheirChildrenWhenTheCountComparesAsAskedAndStayActiveThemselves) {
  const MaskCase c = GetParam();
  Build("spoon:" + std::to_string(c.count));
  SceneObject* o = SceneObject::Create("Mask");
  SceneObject* a = SceneObject::Create("A", o);
  SceneObject* b = SceneObject::Create("B", o);
  ItemMask* mask = o->AddBehaviour<ItemMask>();
  mask->itemID = "spoon";
  mask->mustBe = c.mustBe;
  mask->value = c.value;
  Frames(1);
  EXPECT_EQ(a->activeSelf(), c.visible);
  EXPECT_EQ(b->activeSelf(), c.visible);
  EXPECT_TRUE(o->activeSelf());
}

// Only itemID is set, so this also pins the mask's default comparison: it shows at a count of 0
// and hides at 1. An item missing from the inventory counts as 0.
TEST_F(Shop, AMaskFollowsTheCountAtEveryRefresh) {
  Build("");
  SceneObject* o = SceneObject::Create("Mask");
  SceneObject* hint = SceneObject::Create("BuyMore", o);
  o->AddBehaviour<ItemMask>()->itemID = "hand";
  Frames(1);
  EXPECT_TRUE(hint->activeSelf()) << "none owned: the hint to buy shows";
  profile()["hand"] = 1;
  ItemCounter::RefreshAll();
  EXPECT_FALSE(hint->activeSelf());
}

using Op = ItemMask::ComparisonOperator;
// Cases sit on the boundary, where strict and inclusive operators part: with value 1 and count 1,
// Less and Greater hide while EqualGreater shows.
INSTANTIATE_TEST_SUITE_P(Operators, Masks,
                         ::testing::Values(MaskCase{Op::Less, 1, 0, true}, MaskCase{Op::Less, 1, 1, false},
                                           MaskCase{Op::Greater, 1, 1, false}, MaskCase{Op::Greater, 1, 2, true},
                                           MaskCase{Op::Equal, 2, 2, true}, MaskCase{Op::EqualLess, 2, 2, true},
                                           MaskCase{Op::EqualLess, 2, 3, false},
                                           MaskCase{Op::EqualGreater, 1, 0, false},
                                           MaskCase{Op::EqualGreater, 1, 1, true}));

// The lookup goes by id, not display name, and gives a null pointer for an unknown id, so callers
// must check before using the result.
TEST_F(Shop, TheCatalogueFindsTheFirstItemOfAnId) {
  Build("");
  ASSERT_NE(shop->GetItemByID("spoon"), nullptr);
  EXPECT_EQ(shop->GetItemByID("spoon")->name, "Spoon");
  EXPECT_EQ(shop->GetItemByID("rake"), nullptr);
}

}  // namespace
