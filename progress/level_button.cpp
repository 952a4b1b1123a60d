// Level buttons: their look from the profile, and the tap that opens the level's popup.
#include "progress/level_button.hpp"

#include "board/field_assistant.hpp"
#include "board/level.hpp"
#include "platform/animation.hpp"
#include "platform/notification.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/text_mesh.hpp"
#include "platform/world.hpp"
#include "presentation/c_panel.hpp"
#include "progress/map_location.hpp"
#include "progress/profile_assistant.hpp"
#include "progress/score_star_from_memory.hpp"

namespace {
// Draws a map button as locked or open by comparing its level with the profile's current level,
// and loads the level when an open one is tapped. Initialize does the drawing and must be called
// again after the level or the profile's progress changes, while IsLocked reads the profile anew
// at each tap. Without a profile the current level is 1, so level 1 is open and higher ones are
// locked.
int CurrentLevel() {
  ProfileAssistant* owner = ProfileAssistant::main();
  return owner && owner->local_profile ? owner->local_profile->current_level : 1;
}
}  // namespace

void LevelButton::Awake() {
  anim = sceneObject()->GetBehaviour<Animation>();
  OnMessage("OnClick", &LevelButton::OnClick);
}

void LevelButton::Initialize() {
  if (ScoreStarFromMemory* s = stars.get()) {
    // The stars need the level number before they are refreshed.
    s->level = level;
    s->Resresh();
  }
  if (TextMesh* number = level_number.get()) number->text = std::to_string(level);
  if (SceneObject* bg = sceneObject()->FindChild("BG")) bg->set_localScale({1, 1});
  if (Animation* a = anim.get()) {
    // Only the button of the current level is animated.
    if (CurrentLevel() == level)
      a->Play();
    else
      a->Stop();
  }
  if (IsLocked())
    Lock();
  else
    Unlock();
}

// With a current level of 5, level 5 is open and level 6 is locked.
bool LevelButton::IsLocked() const { return CurrentLevel() < level; }

void LevelButton::Lock() {
  if (SpriteRenderer* r = background.get()) r->sprite = locked_sprite;
  if (ScoreStarFromMemory* s = stars.get()) s->sceneObject()->SetActive(false);
  if (TextMesh* number = level_number.get()) number->sceneObject()->set_localPosition(lockedNumberPosition);
}

void LevelButton::Unlock() {
  auto profile = Level::all().find(level);
  if (SpriteRenderer* r = background.get()) {
    // A goal the content did not draw keeps the first picture.
    r->sprite = sprites.empty() ? std::string() : sprites.front();
    // Targets and sprites are paired by index, so the shorter list sets the bound; if a target is
    // listed twice the later sprite wins.
    for (size_t i = 0; i < targets.size() && i < sprites.size() && profile != Level::all().end(); ++i)
      if (targets[i] == profile->second->target) r->sprite = sprites[i];
  }
  if (ScoreStarFromMemory* s = stars.get()) s->sceneObject()->SetActive(true);
  if (TextMesh* number = level_number.get()) number->sceneObject()->set_localPosition(numberPosition);
}

void LevelButton::OnClick() {
  // The nearest MapLocation above the button applies its background, even when the level is
  // locked.
  for (SceneObject* o = sceneObject()->parent(); o != nullptr; o = o->parent())
    if (MapLocation* location = o->GetBehaviour<MapLocation>()) {
      location->ApplyBackground();
      break;
    }
  if (!IsLocked()) Level::LoadLevel(level);
  // Listeners hear taps on locked buttons too, and for open ones only after LoadLevel has
  // returned.
  onTapped().Fire();
}

namespace {
struct LevelButtonStatics {
  Notification<> onTapped;
};
}  // namespace

Notification<>& LevelButton::onTapped() { return World::current().statics<LevelButtonStatics>().onTapped; }

