// Purchases: seeds out, items in, a save one frame later, every counter refreshed and the till's sound.
#include "progress/tamber_store_assistant.hpp"

#include "platform/log.hpp"
#include "platform/published.hpp"
#include "presentation/audio_assistant.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/item_counter.hpp"
#include "progress/profile_assistant.hpp"

// Trades seeds for goods in the running profile. Purchase checks the balance first and leaves the
// profile as it was when seeds are short; otherwise it deducts the price, adds the goods and asks
// ProfileAssistant for the delayed save. GetItemByID supplies the good's name for the refusal
// text.
TamberStoreAssistant* TamberStoreAssistant::main() { return MainOf<TamberStoreAssistant>(); }

void TamberStoreAssistant::Awake() { Publish(this); }

const ItemInfo* TamberStoreAssistant::GetItemByID(const std::string& id) const {
  for (const ItemInfo& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

void TamberStoreAssistant::Purchase(int32_t seedsCount, const std::string& goodId, int32_t goodCount) {
  ProfileAssistant* owner = ProfileAssistant::main();
  if (owner == nullptr || owner->local_profile == nullptr) return;
  UserProfile& profile = *owner->local_profile;
  const int32_t seeds = profile["seed"];
  // A balance equal to the price is enough. With 300 seeds and a price of 350 the notice says that
  // 50 more are needed.
  if (seeds < seedsCount) {
    const ItemInfo* item = GetItemByID(goodId);
    notice = "Not enough seeds for " + (item ? item->name : goodId) + ": " + std::to_string(seedsCount - seeds) +
             " more needed";
    Log::Info("Purchase refused: " + notice);
    if (UIAssistant* ui = UIAssistant::main()) ui->ShowPage("Store");
    ItemCounter::RefreshAll();
    return;
  }
  // Drops the refusal text left by an earlier attempt.
  notice.clear();
  profile["seed"] -= seedsCount;
  profile[goodId] += goodCount;
  owner->SaveUserInventory();
  ItemCounter::RefreshAll();
  AudioAssistant::Shot("Buy");
}
