// Item counters: the inventory count of one item in decimal, "0" until the profile is read.
#include "progress/item_counter.hpp"

#include "platform/scene_object.hpp"
#include "platform/ui/ui_text.hpp"
#include "platform/world.hpp"
#include "progress/profile_assistant.hpp"

namespace {
struct ItemCounterStatics {
  Notification<> refresh;
};
}  // namespace

Notification<>& ItemCounter::refresh() { return World::current().statics<ItemCounterStatics>().refresh; }

void ItemCounter::Awake() {
  label = sceneObject()->GetBehaviour<UIText>();
  refresh().AddListener(this, [this] { Refresh(); });
}

void ItemCounter::Refresh() {
  UIText* text = label.get();
  if (text == nullptr) return;
  ProfileAssistant* owner = ProfileAssistant::main();
  const UserProfile* profile = owner ? owner->local_profile.get() : nullptr;
  text->text = std::to_string(profile ? profile->GetItem(itemID) : 0);
}
