// The map page: the map shows through a panel that draws nothing but its top bar.
#include "content/map_page.hpp"

#include "content/map_templates.hpp"
#include "content/ui_kit.hpp"
#include "platform/camera.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/rect_transform.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/dina_label.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/item_counter.hpp"
#include "progress/item_mask.hpp"
#include "progress/level_map.hpp"
#include "progress/live_system_assistant.hpp"

using namespace ui_kit;

namespace {

// Tap handler shared by the lives card, the seeds card and the basket button; without a
// UIAssistant the tap does nothing.
void ShowStore() {
  if (UIAssistant* ui = UIAssistant::main()) ui->ShowPage("Store");
}

// Builds a label bound to one key: the words start empty, and the format "{0}" has a single
// placeholder, so the key's value is all it shows.
DinaLabel* Live(SceneObject* o, const std::string& key, float size, float updateDelay) {
  Words(o, "", size, FontFace::Display);
  DinaLabel* label = o->AddBehaviour<DinaLabel>();
  label->text = "{0}";
  label->keys = {key};
  label->updateDelay = updateDelay;
  return label;
}

// Shows its children while the lives compare with the limit as asked.
SceneObject* LivesMask(const std::string& name, SceneObject* parent, ItemMask::ComparisonOperator mustBe) {
  SceneObject* o = SceneObject::Create(name, parent);
  RectTransform::Of(o)->Stretch();
  ItemMask* mask = o->AddBehaviour<ItemMask>();
  mask->itemID = "live";
  mask->mustBe = mustBe;
  mask->value = LiveSystemAssistant::lives_limit;
  return o;
}

// Both cards hang from the top left corner by their own top left corners, so their offsets depend
// on each other: lives start at 12 and are 196 wide, ending at 208, and seeds start at 220, a gap
// of 12. Widening the lives card means moving the seeds.
void TopBar(SceneObject* page) {
  SceneObject* lives = Box("Lives", page, {0, 1}, {12, -12}, {196, 72}, {0, 1});
  Card(lives, 0.4f);
  Tappable(lives, ShowStore);
  Picture(Box("Heart", lives, {0, 0.5f}, {36, 2}, {50, 50}), "icon_heart_life.svg", false);
  Live(Box("Count", lives, {0, 0.5f}, {84, 0}, {40, 44}), "LivesCount", 34, 0.25f);
  SceneObject* waiting = Box("Refill", lives, {1, 0.5f}, {-12, 0}, {70, 56}, {1, 0.5f});
  SceneObject* counting = LivesMask("Counting", waiting, ItemMask::ComparisonOperator::Less);
  Words(Box("Caption", counting, {0.5f, 1}, {0, -10}, {70, 18}), "Next life", 14);
  Live(Box("Timer", counting, {0.5f, 0}, {0, 14}, {70, 28}), "NextLiveTimer", 24, 0.25f);
  // Less and EqualGreater against the same limit are exact opposites, so the countdown and "Full"
  // can share this spot without both showing.
  SceneObject* full = LivesMask("Full", waiting, ItemMask::ComparisonOperator::EqualGreater);
  Words(Box("Text", full, {0.5f, 0.5f}, {0, 0}, {66, 30}), "Full", 24, FontFace::Display);

  SceneObject* seeds = Box("Seeds", page, {0, 1}, {220, -12}, {150, 72}, {0, 1});
  Card(seeds, 0.4f);
  Tappable(seeds, ShowStore);
  Picture(Box("Icon", seeds, {0, 0.5f}, {34, 0}, {46, 46}), "icon_seed.svg", false);
  SceneObject* count = Box("Count", seeds, {1, 0.5f}, {-14, 0}, {84, 44}, {1, 0.5f});
  Words(count, "0", 32, FontFace::Display);
  count->AddBehaviour<ItemCounter>()->itemID = "seed";

  GlyphButton("ShopButton", page, "button_round_orange.svg", "icon_basket.svg", {1, 1}, {-54, -50}, 80, ShowStore);
}

}  // namespace

CPanel* BuildMapPanel(SceneObject* canvas) {
  CPanel* panel = ClearPanel("LevelList", canvas);
  TopBar(panel->sceneObject());

  // Created without a parent, the folder and the camera stand outside the canvas, so hiding the
  // panel does not hide them. Both start inactive, and the map receives them below.
  SceneObject* content = SceneObject::Create("MapContent");
  content->SetActive(false);
  SceneObject* eye = SceneObject::Create("MapCamera");
  eye->AddBehaviour<Camera>()->backgroundColor = Color::Rgb(0x9CD27A);
  eye->SetActive(false);

  // The map lives and dies with the page's panel.
  LevelMap* map = SceneObject::Create("LevelMap", panel->sceneObject())->AddBehaviour<LevelMap>();
  map->mapCamera = eye->GetBehaviour<Camera>();
  map->content = content;
  // The keys come from the same table that MapTemplates registers its location templates from, so
  // each has a template under that name, in table order: meadow, orchard, pond.
  map->locations = MapLocationKeys();
  return panel;
}
