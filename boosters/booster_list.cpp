// The booster row's choice of buttons by the level's limit.
#include "boosters/booster_list.hpp"

#include "boosters/booster_button.hpp"
#include "platform/scene_object.hpp"

// Shows the booster buttons whose mask names the level's limit. Awake pairs each limit with its
// child once, and OnEnable goes through those pairs whenever the row is enabled.
void BoosterList::Awake() {
  for (const auto& child : sceneObject()->children()) {
    const BoosterButton* button = child->GetBehaviour<BoosterButton>();
    if (button == nullptr) continue;
    for (Limitation l : button->limitationMask) limitationPairs.emplace_back(l, child.get());
  }
}

void BoosterList::OnEnable() {
  const std::shared_ptr<LevelProfile>& level = LevelProfile::main();
  if (!level) return;
  // Hiding comes first, so a button with several limits stays visible if just one of its pairs
  // matches.
  for (const auto& child : sceneObject()->children()) child->SetActive(false);
  for (const auto& [limitation, child] : limitationPairs)
    if (limitation == level->limitation && child) child->SetActive(true);
}
