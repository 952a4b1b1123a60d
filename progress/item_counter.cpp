// Item counters: the inventory count of one item in decimal, "0" until the profile is read.
#include "progress/item_counter.hpp"

#include "platform/scene_object.hpp"
#include "platform/ui/ui_text.hpp"
#include "platform/world.hpp"
#include "presentation/profile_link.hpp"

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
  // The link is set once the profile has been read; until then every count shows as 0.
  const ProfileLink& link = ProfileLink::main();
  text->text = std::to_string(link.GetItem ? link.GetItem(itemID) : 0);
}
