// The shop popup: a grid of offer cards, three across in portrait and five in landscape.
#include "content/store_page.hpp"

#include <algorithm>

#include "content/shop_items.hpp"
#include "content/ui_kit.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_text.hpp"
#include "presentation/android_back_button.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/dina_label.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/item_counter.hpp"
#include "progress/item_mask.hpp"
#include "progress/tamber_store_assistant.hpp"
#include "progress/tamber_store_purchaser.hpp"

using namespace ui_kit;

namespace {

// Builds the shop popup and the offers that stand in for a button whose item has run out.
// BuildStorePanel lays out the frame, the seed count and the notice, then has OfferCard make one
// card per entry of ShopOffers(). OfferWhenMissing looks an offer up in the same list and puts it
// behind an item mask. In both cases a TamberStorePurchaser is given the price, the item and the
// amount together with the button it works with.
constexpr float kCard = 132;
// Six more than kCard, which is the gap between neighbouring cards.
constexpr float kPitch = 138;
constexpr float kGridTop = -178;  // from the popup's top edge

ItemCounter* Counter(SceneObject* o, const std::string& itemID, float size) {
  Words(o, "0", size, FontFace::Display);
  ItemCounter* counter = o->AddBehaviour<ItemCounter>();
  counter->itemID = itemID;
  return counter;
}

// Fills rows from the left and centres each row on its own card count, so a short last row sits in
// the middle. With 7 offers in 5 columns, index 6 is row 1, column 1 of a row of 2: x is (1 - 0.5)
// * 138 = 69 and y is -178 - 138 = -316.
OrientationLayout::Placement CardPlace(size_t index, int columns) {
  const int row = int(index) / columns;
  const int column = int(index) % columns;
  const int inRow = std::min(columns, int(ShopOffers().size()) - row * columns);
  const float x = (float(column) - float(inRow - 1) * 0.5f) * kPitch;
  return {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {x, kGridTop - float(row) * kPitch}, {kCard, kCard}};
}

void OfferCard(SceneObject* grid, size_t index) {
  const ShopOffer& offer = ShopOffers()[index];
  SceneObject* card = Placed("Offer_" + offer.goodId, grid, CardPlace(index, 3), CardPlace(index, 5));
  Card(card, 0.4f)->color = Color::Rgb(0xEAF6D8);
  // The id stays as the title when the catalogue has no entry for the offer.
  std::string name = offer.goodId;
  for (const ItemInfo& item : ShopCatalogue())
    if (item.id == offer.goodId) name = item.name;
  Words(Box("Name", card, {0.5f, 1}, {0, -20}, {122, 24}), name, 18);
  Picture(Box("Icon", card, {0.5f, 1}, {0, -60}, {46, 46}), offer.icon, false);
  SceneObject* owned = Box("Owned", card, {0, 1}, {6, -60}, {34, 40}, {0, 0.5f});
  Picture(Box("Bag", owned, {0.5f, 1}, {0, -8}, {18, 18}), "icon_basket.svg", false);
  Counter(Box("Count", owned, {0.5f, 0}, {0, 10}, {32, 20}), offer.goodId, 18);
  Words(Box("Quantity", card, {1, 1}, {-6, -60}, {34, 26}, {1, 0.5f}), "x" + std::to_string(offer.goodCount), 22,
        FontFace::Display);

  // The caption is left empty because its text is handed to the purchaser below as the price.
  // There is no tap handler either: the purchaser receives the button itself.
  SceneObject* buy = CaptionButton("BuyButton", card, "button_green.svg", "", {0, -42}, {112, 42}, {}, "icon_seed.svg");
  // Shares its centre with the buy button, so the two are meant to show in turn; it starts hidden
  // and is handed to the purchaser.
  SceneObject* shortage = Box("Shortage", card, {0.5f, 0.5f}, {0, -42}, {120, 40});
  Words(shortage, "Need more seeds", 16, FontFace::Display, kWarning);
  shortage->SetActive(false);

  TamberStorePurchaser* purchaser = card->AddBehaviour<TamberStorePurchaser>();
  purchaser->seedsCount = offer.seedsCount;
  purchaser->goodId = offer.goodId;
  purchaser->goodCount = offer.goodCount;
  purchaser->purchaseButton = buy->GetBehaviour<Button>();
  // Depends on CaptionButton naming its text child "Caption"; the lookup is dereferenced
  // unchecked, so a rename there must be made here too.
  purchaser->price = buy->FindChild("Caption")->GetBehaviour<UIText>();
  purchaser->shortage = shortage;
}

// The mask fills its parent, so whatever is put under it is laid out against the same rectangle as
// before.
SceneObject* MaskOf(const std::string& name, SceneObject* parent, const std::string& goodId,
                    ItemMask::ComparisonOperator mustBe) {
  SceneObject* o = SceneObject::Create(name, parent);
  RectTransform::Of(o)->Stretch();
  ItemMask* mask = o->AddBehaviour<ItemMask>();
  mask->itemID = goodId;
  mask->mustBe = mustBe;
  return o;
}

}  // namespace

// Splits the button's parent into two masks on the same item with opposite comparisons, so that
// one side or the other applies. The button moves under the first, and a purchase button built
// from its caption, position and size goes under the second.
void OfferWhenMissing(SceneObject* use, const std::string& goodId) {
  const ShopOffer* offer = nullptr;
  for (const ShopOffer& o : ShopOffers())
    if (o.goodId == goodId) offer = &o;
  // An item without an offer leaves the button as it was, unmasked and without a count.
  if (use == nullptr || offer == nullptr) return;
  SceneObject* parent = use->parent();
  SceneObject* owned = MaskOf("Owned", parent, goodId, ItemMask::ComparisonOperator::EqualGreater);
  use->SetParent(owned, false);
  SceneObject* badge = Box("Count", use, {1, 1}, {-4, -4}, {40, 40});
  Picture(badge, "button_round.svg", false);
  Counter(Box("Text", badge, {0.5f, 0.5f}, {0, 3}, {30, 26}), goodId, 22);

  SceneObject* missing = MaskOf("Missing", parent, goodId, ItemMask::ComparisonOperator::Less);
  const RectTransform* place = RectTransform::Of(use);
  const UIText* useCaption = use->FindChild("Caption") ? use->FindChild("Caption")->GetBehaviour<UIText>() : nullptr;
  // The button's own caption is reused with the price after it: "Bomb" at 30 seeds reads "Bomb:
  // 30". A button without a caption falls back to the item id.
  const std::string caption = (useCaption ? useCaption->text : goodId) + ": " + std::to_string(offer->seedsCount);
  // The mask switches the offer, the offer its button: each has its own object to switch.
  SceneObject* holder = SceneObject::Create("Offer", missing);
  RectTransform::Of(holder)->Stretch();
  // CaptionButton anchors to the middle of its parent with a centred pivot, so the copied position
  // matches the old button only if that one is anchored and pivoted the same way.
  SceneObject* buy = CaptionButton("BuyButton", holder, "button_orange.svg", caption, place->anchoredPosition,
                                   place->sizeDelta, {}, "icon_seed.svg");
  TamberStorePurchaser* purchaser = holder->AddBehaviour<TamberStorePurchaser>();
  purchaser->seedsCount = offer->seedsCount;
  purchaser->goodId = goodId;
  purchaser->goodCount = offer->goodCount;
  purchaser->purchaseButton = buy->GetBehaviour<Button>();
}

CPanel* BuildStorePanel(SceneObject* canvas) {
  // The word is looked up through the current store at each call, and gives empty text while there
  // is none, so the popup can be built before the store exists.
  DinaLabel::SetWord("StoreNotice", [] {
    const TamberStoreAssistant* store = TamberStoreAssistant::main();
    return store ? store->notice : std::string();
  });
  // Room for four rows of three: 178 + 4 * 138 + 30 = 760. The landscape height below holds two
  // rows of five, 178 + 2 * 138 + 30 = 484. An eleventh offer would start a third landscape row
  // that ends at 586, below the popup, so these row counts must grow with the offer list.
  const float portraitHeight = -kGridTop + 4 * kPitch + 30;
  const float landscapeHeight = -kGridTop + 2 * kPitch + 30;
  SceneObject* o = Placed("Store", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -22}, {440, portraitHeight}},
                          {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -22}, {720, landscapeHeight}});
  Card(o);
  CPanel* panel = PopPanel(o);

  SceneObject* ribbon = SceneObject::Create("Ribbon", o);
  RectTransform::Of(ribbon)->Set({0, 1}, {1, 1}, {0.5f, 0.5f}, {0, -6}, {40, 84});
  UIImage* band = Picture(ribbon, "ribbon.svg");
  band->border = {80, 0, 80, 0};
  // The 84 is the ribbon height set above; change both together, or the end caps no longer fit the
  // band.
  band->borderScale = 84.0f / 96.0f;
  Words(Box("Title", ribbon, {0.5f, 0.5f}, {0, 5}, {300, 52}), "Shop", 36, FontFace::Display, Color::White());

  SceneObject* seeds = Box("Seeds", o, {0.5f, 1}, {0, -86}, {180, 54});
  Card(seeds, 0.35f)->color = Color::Rgb(0xFFF7E2);
  Picture(Box("Icon", seeds, {0, 0.5f}, {32, 0}, {42, 42}), "icon_seed.svg", false);
  Counter(Box("Count", seeds, {1, 0.5f}, {-16, 0}, {110, 40}, {1, 0.5f}), "seed", 32);

  SceneObject* notice = Box("Notice", o, {0.5f, 1}, {0, -134}, {400, 28});
  Words(notice, "", 20, FontFace::Text, kWarning);
  DinaLabel* label = notice->AddBehaviour<DinaLabel>();
  label->text = "{0}";
  label->keys = {"StoreNotice"};
  label->updateDelay = 0.2f;

  SceneObject* grid = SceneObject::Create("Offers", o);
  // The grid covers the whole popup, which is what makes kGridTop count from the popup's top edge.
  RectTransform::Of(grid)->Stretch();
  for (size_t i = 0; i < ShopOffers().size(); ++i) OfferCard(grid, i);

  SceneObject* close =
      GlyphButton("CloseButton", o, "button_round_orange.svg", "icon_close.svg", {1, 1}, {-14, -6}, 68, [] {
        // Looked up at the tap, not when the page is built; without an assistant the tap does
        // nothing.
        if (UIAssistant* ui = UIAssistant::main()) ui->ShowPreviousPage();
      });
  close->AddBehaviour<AndroidBackButton>();
  return panel;
}
