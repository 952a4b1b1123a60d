// The boosters' figures with their clips, and the start-of-level boosters' controller templates.
#include "content/booster_templates.hpp"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "boosters/su_booster.hpp"
#include "pieces/particle_effect.hpp"
#include "platform/animation.hpp"
#include "platform/particle_system.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"

namespace {

using Keys = std::initializer_list<std::pair<float, float>>;

void Curve(AnimationClip& clip, AnimatedProperty property, Keys keys) {
  AnimationCurve& curve = clip.AddCurve("Figure", property);
  for (auto [t, v] : keys) curve.Key(t, v, KeyInterpolation::Ease);
}

void Scale(AnimationClip& clip, Keys keys) {
  Curve(clip, AnimatedProperty::ScaleX, keys);
  Curve(clip, AnimatedProperty::ScaleY, keys);
}

// A figure above the chips: the root stands on the slot, the picture moves about it.
Animation* Figure(const std::string& name, const std::string& sprite, float size, Vec2 pivot,
                  std::shared_ptr<AnimationClip> clip) {
  SceneObject* o = SceneObject::Create(name);
  SceneObject* picture = SceneObject::Create("Figure", o);
  auto* renderer = picture->AddBehaviour<SpriteRenderer>();
  renderer->sprite = sprite;
  renderer->size = {size, size};
  renderer->pivot = pivot;
  renderer->sortingLayerName = "Effects";
  renderer->sortingOrder = 40;
  auto* animation = o->AddBehaviour<Animation>();
  animation->playAutomatically = false;
  animation->clip = clip->name;
  animation->AddClip(std::move(clip));
  o->SetActive(false);
  return animation;
}

template <class T>
ContentAssistantItem Controller(const char* name) {
  return {name,
          [name] {
            SceneObject* o = SceneObject::Create(name);
            o->AddBehaviour<T>();
            return o;
          },
          "Boosters"};
}

}  // namespace

Animation* MakeSpoon() {
  // Swings in from the upper right, scoops the slot at 0.91 s and lifts away with the crumbs.
  auto clip = std::make_shared<AnimationClip>("Scoop", WrapMode::Once, 1.35f);
  Curve(*clip, AnimatedProperty::PositionX, {{0, 0.6f}, {0.6f, 0.25f}, {0.91f, 0.05f}, {1.35f, 0.5f}});
  Curve(*clip, AnimatedProperty::PositionY, {{0, 0.9f}, {0.6f, 0.45f}, {0.91f, 0.05f}, {1.35f, 0.8f}});
  Curve(*clip, AnimatedProperty::Rotation, {{0, -35}, {0.6f, -10}, {0.91f, 15}, {1.35f, 30}});
  Scale(*clip, {{0, 0.4f}, {0.3f, 1.05f}, {0.91f, 1}, {1.15f, 1}, {1.35f, 0}});
  return Figure("Spoon", "booster_spoon.svg", 1.2f, {0.3f, 0.2f}, clip);
}

Animation* MakeMagicFinger() {
  // Floats down over the chip, hesitates, taps it at 2 s with a little press and drifts off.
  auto clip = std::make_shared<AnimationClip>("Touch", WrapMode::Once, 2.5f);
  Curve(*clip, AnimatedProperty::PositionY, {{0, 1.2f}, {1.2f, 0.45f}, {1.7f, 0.4f}, {2, 0.05f}, {2.5f, 0.7f}});
  Curve(*clip, AnimatedProperty::Rotation, {{0, 12}, {0.8f, -6}, {1.6f, 4}, {2, 0}, {2.5f, -10}});
  Scale(*clip, {{0, 0.3f}, {0.5f, 1}, {1.9f, 1}, {2, 0.85f}, {2.15f, 1.1f}, {2.3f, 1}, {2.5f, 0}});
  return Figure("MagicFinger", "booster_finger.svg", 1.1f, {0.35f, 0.05f}, clip);
}

Animation* MakeHand() {
  // Turned toward the swap: reaches the first chip at 0.5 s and pushes it one cell along.
  auto clip = std::make_shared<AnimationClip>("Push", WrapMode::Once, 1.1f);
  Curve(*clip, AnimatedProperty::PositionY, {{0, 0.7f}, {0.5f, 0.2f}, {0.8f, -0.5f}, {1.1f, -0.6f}});
  Scale(*clip, {{0, 0.4f}, {0.35f, 1}, {0.85f, 1}, {1.1f, 0}});
  // The picture's fingers point down, so that unturned it pushes toward the bottom, its fingertips on
  // the figure's origin.
  Animation* hand = Figure("Hand", "booster_hand.svg", 1.1f, {0.5f, 0.92f}, clip);
  hand->sceneObject()->FindChild("Figure")->set_localRotation(180);
  return hand;
}

// Gold and white twinkles rising from the chip the magic finger has turned.
SceneObject* MakeFingerSparkle() {
  SceneObject* o = SceneObject::Create("FingerSparkle");
  auto* ps = o->AddBehaviour<ParticleSystem>();
  ps->sprite = "particle_sparkle.svg";
  ps->duration = 0.4f;
  ps->rateOverTime = 0;
  ps->bursts = {{0, 18}};
  ps->shape = ParticleShape::Circle;
  ps->shapeRadius = 0.3f;
  ps->startColor = Color::Rgb(0xFFE27A);
  ps->startColorMax = Color::White();
  ps->startLifetime = {0.4f, 0.8f};
  ps->startSpeed = {0.6f, 1.8f};
  ps->startSize = {0.1f, 0.24f};
  ps->gravityModifier = -0.08f;
  ps->sizeOverLifetimeEnd = 0.3f;
  ps->colorOverLifetimeEnd = Color{1, 1, 1, 0};
  ps->sortingLayerName = "Effects";
  ps->sortingOrder = 41;
  o->AddBehaviour<ParticleEffect>()->sortingOrder = 41;
  return o;
}

std::vector<ContentAssistantItem> BoosterTemplates() {
  return {Controller<SUBoosterBombs>("SUBoosterBombs"),
          Controller<SUBoosterRainbow>("SUBoosterRainbow"),
          Controller<SUBoosterLadybird>("SUBoosterLadybird"),
          {"FingerSparkle", MakeFingerSparkle, "Effects"}};
}
