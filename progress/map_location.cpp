// Map locations: they register with the map, bring in their neighbours and make their level buttons.
#include "progress/map_location.hpp"

#include "board/field_background.hpp"
#include "board/level.hpp"
#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "presentation/content_assistant.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/level_button.hpp"
#include "progress/level_map.hpp"

// Keeps the chain of locations growing and shrinking around the view. Start registers the location
// with the LevelMap, lets OnPositionChanged check both connectors and then fills the slots with
// level buttons. LevelMap::Move calls OnPositionChanged again after each camera step, and that
// either removes the location or asks the map for neighbours.
int MapLocation::GetLevelCount() const {
  const SceneObject* buttons = sceneObject()->FindChild("Buttons");
  return buttons ? int(buttons->children().size()) : 0;
}

void MapLocation::ApplyBackground() {
  FieldBackground::background() = background;
  // Also reaches LevelMap, whose resize listener sets the map camera back to full size.
  UIAssistant::onScreenResize().Fire();
}

void MapLocation::Start() {
  LevelMap* map = LevelMap::main();
  if (map == nullptr) return;
  map->AddLocation(this);
  OnPositionChanged();
  // OnPositionChanged may just have destroyed this location.
  if (!sceneObject()->destroying()) CreateButtons();
}

void MapLocation::CreateButtons() {
  SceneObject* buttons = sceneObject()->FindChild("Buttons");
  if (buttons == nullptr) {
    Log::Error("I can't find Buttons folder");
    return;
  }
  LevelMap* map = LevelMap::main();
  ContentAssistant* content = ContentAssistant::main();
  if (map == nullptr || content == nullptr || size_t(number) >= map->locationLevelNumber.size()) return;
  const int first = map->locationLevelNumber[size_t(number)] + 1;
  const auto& slots = buttons->children();
  for (size_t i = 0; i < slots.size(); ++i) {
    // Levels fill the slots in order, and the first missing level ends the row: after an offset of
    // 10, slots 0, 1 and 2 get levels 11, 12 and 13.
    const int level = first + int(i);
    if (!slots[i] || Level::all().count(level) == 0) break;
    SceneObject* o = content->GetItem("LevelButton");
    if (o == nullptr) break;
    o->SetParent(slots[i].get(), false);
    o->set_localPosition({0, 0});
    LevelButton* button = o->GetBehaviour<LevelButton>();
    if (button == nullptr) continue;
    button->level = level;
    button->Initialize();
  }
}

void MapLocation::OnPositionChanged() {
  LevelMap* map = LevelMap::main();
  if (map == nullptr || sceneObject()->destroying()) return;
  const int p = map->IsVisible(previousLocationConnector.get());
  const int n = map->IsVisible(nextLocationConnector.get());
  // Both ends past the same side means out of view; a location taller than the screen band gives 1
  // and -1 and stays.
  if (p == n && p != 0) {
    map->RemoveLocation(this);
    sceneObject()->Destroy();
    return;
  }
  if (n == 0 && !nextLocation) nextLocation = map->ShowNextLocation(this);
  if (p == 0 && !previousLocation) previousLocation = map->ShowPreviuosLocation(this);
}
