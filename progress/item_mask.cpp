// Item masks: compare one inventory count with a value and show the children when it holds.
#include "progress/item_mask.hpp"

#include "platform/scene_object.hpp"
#include "presentation/profile_link.hpp"
#include "progress/item_counter.hpp"

// Compares an item's count with a set value and activates or deactivates the object's children to
// match. It does so on enabling, at start and whenever ItemCounter's refresh notification fires.
void ItemMask::Start() {
  Refresh();
  ItemCounter::refresh().AddListener(this, [this] { Refresh(); });
}

void ItemMask::Refresh() {
  const ProfileLink& link = ProfileLink::main();
  // An unset link counts as 0, so with the default test, less than 1, the children show until a
  // count of 1 or more is read.
  const int32_t count = link.GetItem ? link.GetItem(itemID) : 0;
  bool visible = false;
  switch (mustBe) {
    case ComparisonOperator::Less:
      visible = count < value;
      break;
    case ComparisonOperator::Greater:
      visible = count > value;
      break;
    case ComparisonOperator::Equal:
      visible = count == value;
      break;
    case ComparisonOperator::EqualLess:
      visible = count <= value;
      break;
    case ComparisonOperator::EqualGreater:
      visible = count >= value;
      break;
  }
  SetVisible(visible);
}

void ItemMask::SetVisible(bool visible) {
  for (const auto& child : sceneObject()->children()) child->SetActive(visible);
}
