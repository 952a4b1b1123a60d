// The start-of-level booster toggles and the bag.
#include "boosters/su_booster_button.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "boosters/booster_steps.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/world.hpp"
#include "presentation/content_assistant.hpp"

namespace {
struct Bag {
  std::vector<std::string> items;
};

// Which controller each item becomes.
constexpr std::array<std::pair<const char*, const char*>, 3> kControllers{
    {{"bombs", "SUBoosterBombs"}, {"rainbow", "SUBoosterRainbow"}, {"ladybird", "SUBoosterLadybird"}}};
}  // namespace

// The list belongs to the current world, and the toggles, Generate and the running controllers all
// work on it.
std::vector<std::string>& SUBoosterButton::bag() { return World::current().statics<Bag>().items; }

void SUBoosterButton::Generate(SceneObject* parent) {
  ContentAssistant* content = ContentAssistant::main();
  if (content == nullptr) return;
  // A copy: the controllers take their items out of the bag.
  const std::vector<std::string> items = bag();
  for (const std::string& item : items) {
    const auto row =
        std::find_if(kControllers.begin(), kControllers.end(), [&item](const auto& r) { return item == r.first; });
    if (row == kControllers.end()) continue;
    if (SceneObject* o = content->GetItem(row->second)) o->SetParent(parent, true);
  }
}

void SUBoosterButton::Awake() {
  button = sceneObject()->GetBehaviour<Button>();
  if (Button* b = button.get()) b->onClick.AddListener([this] { OnClick(); }, this);
  // The flag starts out true, so this call gets past the equality check and sets both pictures to
  // off. It also takes the item out of the bag if it was there.
  set_equiped(false);
}

void SUBoosterButton::OnEnable() {
  const std::vector<std::string>& items = bag();
  // The bag decides, not the old flag: a controller removes its item once it runs, so a toggle
  // shown again after that turns off.
  set_equiped(std::find(items.begin(), items.end(), boosterItemId) != items.end());
  Refresh();
}

void SUBoosterButton::set_equiped(bool value) {
  // An unchanged value touches neither pictures nor bag.
  if (value == _equiped) return;
  _equiped = value;
  if (SceneObject* o = selected.get()) o->SetActive(value);
  if (SceneObject* o = unselected.get()) o->SetActive(!value);
  std::vector<std::string>& items = bag();
  const auto at = std::find(items.begin(), items.end(), boosterItemId);
  // Added only when missing, which keeps each item in the bag once even when OnEnable has just
  // found it there.
  if (value && at == items.end()) items.push_back(boosterItemId);
  if (!value && at != items.end()) items.erase(at);
}

void SUBoosterButton::OnClick() {
  // Switching on spends nothing; the item is taken when its controller starts. With a count of 0
  // the tap opens the shop and the toggle stays as it was.
  if (BoosterSteps::Count(boosterItemId) != 0)
    set_equiped(!_equiped);
  else
    BoosterSteps::OpenStoreFor(boosterItemId);
}

void SUBoosterButton::Refresh() { BoosterSteps::ShowCount(counter.get(), boosterItemId); }
