// Map locations are 10.24 x 14.4 world units of art (the map is 1024 pixels wide at 100 pixels a
// unit); the path enters at the bottom centre and leaves at the top centre, so any two join.
#include "content/map_templates.hpp"

#include <memory>

#include "board/level_profile.hpp"
#include "platform/animation.hpp"
#include "platform/physics2d.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/text_mesh.hpp"
#include "progress/level_button.hpp"
#include "progress/map_location.hpp"
#include "progress/score_star_from_memory.hpp"

namespace {

constexpr float kLocationWidth = 10.24f;
constexpr float kLocationHeight = 14.4f;
constexpr float kButtonSize = 1.5f;

struct LocationArt {
  const char* key;
  const char* art;         // the location's picture
  const char* background;  // the field background of its levels
  Vec2 slots[6];           // button places along the path, bottom to top, in location units
};

// The slots sit on the path drawn in each picture; keep the two in step.
const LocationArt kLocations[] = {
    {"MeadowLocation",
     "map_meadow.svg",
     "field_bg_meadow.svg",
     {{-2.2f, 1.7f}, {1.8f, 3.8f}, {-1.4f, 6.0f}, {2.4f, 8.2f}, {-1.6f, 10.4f}, {1.4f, 12.5f}}},
    {"OrchardLocation",
     "map_orchard.svg",
     "field_bg_orchard.svg",
     {{2.0f, 1.7f}, {-1.8f, 3.8f}, {1.2f, 6.0f}, {-2.4f, 8.2f}, {1.6f, 10.4f}, {-1.2f, 12.5f}}},
    {"PondLocation",
     "map_pond.svg",
     "field_bg_pond.svg",
     {{-1.2f, 1.7f}, {2.4f, 3.8f}, {0.4f, 6.0f}, {-2.6f, 8.2f}, {-0.4f, 10.4f}, {2.2f, 12.5f}}},
};

SceneObject* Location(const LocationArt& art) {
  SceneObject* root = SceneObject::Create(art.key);
  SpriteRenderer* picture = SceneObject::Create("Art", root)->AddBehaviour<SpriteRenderer>();
  picture->sprite = art.art;
  picture->size = {kLocationWidth, kLocationHeight};
  picture->pivot = {0.5f, 0};
  picture->sortingLayerName = "Background";
  SceneObject* bottom = SceneObject::Create("PreviousConnector", root);
  SceneObject* top = SceneObject::Create("NextConnector", root);
  top->set_localPosition({0, kLocationHeight});
  SceneObject* buttons = SceneObject::Create("Buttons", root);
  int i = 0;
  for (Vec2 slot : art.slots) SceneObject::Create("Slot" + std::to_string(++i), buttons)->set_localPosition(slot);
  MapLocation* location = root->AddBehaviour<MapLocation>();
  location->previousLocationConnector = bottom;
  location->nextLocationConnector = top;
  location->background = art.background;
  return root;
}

std::shared_ptr<AnimationClip> CurrentLevelPulse() {
  auto clip = std::make_shared<AnimationClip>("Current", WrapMode::Loop, 1.2f);
  for (AnimatedProperty p : {AnimatedProperty::ScaleX, AnimatedProperty::ScaleY}) {
    AnimationCurve& curve = clip->AddCurve("BG", p);
    curve.Key(0, 1, KeyInterpolation::Ease);
    curve.Key(0.6f, 1.12f, KeyInterpolation::Ease);
    curve.Key(1.2f, 1, KeyInterpolation::Ease);
  }
  return clip;
}

SceneObject* LevelButtonObject() {
  SceneObject* root = SceneObject::Create("LevelButton");
  root->AddBehaviour<CircleCollider2D>()->radius = kButtonSize * 0.5f;
  Animation* anim = root->AddBehaviour<Animation>();
  anim->AddClip(CurrentLevelPulse());
  anim->clip = "Current";
  anim->playAutomatically = false;
  anim->updateMode = AnimationUpdateMode::Unscaled;

  SceneObject* bg = SceneObject::Create("BG", root);
  SpriteRenderer* face = bg->AddBehaviour<SpriteRenderer>();
  face->size = {kButtonSize, kButtonSize};
  face->sortingOrder = 10;

  SceneObject* number = SceneObject::Create("Number", root);
  TextMesh* text = number->AddBehaviour<TextMesh>();
  text->characterSize = 0.56f;
  text->face = FontFace::Display;
  text->color = Color::Rgb(0x3B2A1C);
  text->sortingOrder = 12;

  SceneObject* starsObject = SceneObject::Create("Stars", root);
  starsObject->set_localPosition({0, -kButtonSize * 0.62f});
  SpriteRenderer* starsPicture = starsObject->AddBehaviour<SpriteRenderer>();
  starsPicture->size = {kButtonSize * 1.1f, kButtonSize * 0.46f};
  starsPicture->sortingOrder = 13;
  ScoreStarFromMemory* stars = starsObject->AddBehaviour<ScoreStarFromMemory>();
  stars->oneStar = "level_stars_1.svg";
  stars->twoStar = "level_stars_2.svg";
  stars->threeStar = "level_stars_3.svg";

  LevelButton* button = root->AddBehaviour<LevelButton>();
  button->stars = stars;
  button->level_number = text;
  button->background = face;
  button->locked_sprite = "level_button_locked.svg";
  button->targets = {FieldTarget::None, FieldTarget::Jelly, FieldTarget::Block, FieldTarget::Color,
                     FieldTarget::SugarDrop};
  button->sprites = {"level_button.svg", "level_button_jelly.svg", "level_button_block.svg", "level_button_color.svg",
                     "level_button_sugar.svg"};
  // The face of the button sprite stands a little above its middle; a locked button's number sits
  // on the path under the lock, where an open one shows its stars.
  button->numberPosition = {0, kButtonSize * (0.5f - 57.0f / 128.0f)};
  button->lockedNumberPosition = {0, -kButtonSize * 0.6f};
  return root;
}

}  // namespace

std::vector<ContentAssistantItem> MapTemplates() {
  std::vector<ContentAssistantItem> items;
  for (const LocationArt& art : kLocations) items.push_back({art.key, [&art] { return Location(art); }, "Map"});
  items.push_back({"LevelButton", LevelButtonObject, "Map"});
  return items;
}

std::vector<std::string> MapLocationKeys() {
  std::vector<std::string> keys;
  for (const LocationArt& art : kLocations) keys.emplace_back(art.key);
  return keys;
}
