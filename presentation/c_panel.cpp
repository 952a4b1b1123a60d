// Panels: their clips run on real time, driven here rather than by the player, and counted globally.
#include "presentation/c_panel.hpp"

#include <algorithm>

#include "platform/scene_object.hpp"
#include "platform/world.hpp"

namespace {
struct PanelStatics {
  int uiAnimation = 0;
};
}  // namespace

int& CPanel::uiAnimation() { return World::current().statics<PanelStatics>().uiAnimation; }

void CPanel::Awake() { Player(); }

Animation* CPanel::Player() {
  if (!anim) {
    anim = sceneObject()->GetBehaviour<Animation>();
    // The panel decides the clip's time; a player left to itself would run or restart it too.
    if (anim) {
      anim->updateMode = AnimationUpdateMode::Manual;
      anim->playAutomatically = false;
    }
  }
  return anim.get();
}

float CPanel::ClipLength() {
  Animation* player = Player();
  return player != nullptr && player->GetClip(currentClip) != nullptr ? player->GetClipLength(currentClip) : 0.0f;
}

void CPanel::set_isPlaying(bool playing) {
  if (playing == _isPlaying) return;
  _isPlaying = playing;
  int& counter = uiAnimation();
  counter += playing ? 1 : -1;
  if (counter < 0) counter = 0;
}

void CPanel::SetVisible(bool visible, bool immediate) {
  SceneObject* o = sceneObject();
  if (visible == o->activeSelf()) return;
  currentClip.clear();
  if (visible) {
    o->SetActive(true);
    if (show.empty()) return;
    currentClip = show;
    clipTime_ = immediate ? ClipLength() : 0.0f;
    // The first pose goes on at once so that the panel never shows a frame in its resting pose.
    AnimationStep(0);
    return;
  }
  if (hide.empty()) {
    o->SetActive(false);
    return;
  }
  currentClip = hide;
  clipTime_ = immediate ? ClipLength() : 0.0f;
}

void CPanel::Update() { AnimationStep(std::min(Time::unscaledDeltaTime(), Time::maximumDeltaTime())); }

void CPanel::AnimationStep(float dt) {
  if (currentClip.empty()) return;
  float length = ClipLength();
  clipTime_ += dt;
  if (Animation* player = Player(); player != nullptr && player->GetClip(currentClip) != nullptr)
    player->SampleClip(currentClip, std::min(clipTime_, length));
  if (clipTime_ < length) {
    set_isPlaying(true);
    return;
  }
  bool hiding = currentClip == hide;
  currentClip.clear();
  set_isPlaying(false);
  if (hiding) sceneObject()->SetActive(false);
}

// A panel switched off or removed mid-clip must not hold the page lock for good.
void CPanel::OnDisable() {
  currentClip.clear();
  set_isPlaying(false);
}

void CPanel::OnDestroy() { set_isPlaying(false); }
