// Buy buttons: hidden on the "Store" page while the seeds do not suffice, elsewhere always shown
// (pressing one then opens the "Store" page).
#include "progress/tamber_store_purchaser.hpp"

#include "platform/scene_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_text.hpp"
#include "presentation/profile_link.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/item_counter.hpp"
#include "progress/tamber_store_assistant.hpp"

// A buy button works out again whether it can be bought whenever it is enabled or the item
// counters refresh, and passes its offer to the shop when clicked. Purchase does not look at the
// seeds here; the shop itself refuses a purchase that they do not cover.
void TamberStorePurchaser::Start() {
  if (Button* button = purchaseButton.get())
    button->onClick.AddListener([self = Ref<TamberStorePurchaser>(this)] {
      if (self) self->Purchase();
    });
  ItemCounter::refresh().AddListener(this, [this] { Refresh(); });
}

void TamberStorePurchaser::Purchase() {
  if (TamberStoreAssistant* store = TamberStoreAssistant::main()) store->Purchase(seedsCount, goodId, goodCount);
}

void TamberStorePurchaser::Refresh() {
  if (UIText* text = price.get()) text->text = std::to_string(seedsCount);
  const ProfileLink& link = ProfileLink::main();
  // Without a link to the profile the offer counts as too dear.
  const bool affordable = link.GetItem && link.GetItem("seed") >= seedsCount;
  UIAssistant* ui = UIAssistant::main();
  const bool onStore = ui != nullptr && ui->GetCurrentPage() == "Store";
  // At a price of 50 with 30 seeds, the button gives way to the shortage notice on the "Store"
  // page but stays visible elsewhere.
  const bool shown = affordable || !onStore;
  if (Button* button = purchaseButton.get()) button->sceneObject()->SetActive(shown);
  if (SceneObject* why = shortage.get()) why->SetActive(!shown);
}
