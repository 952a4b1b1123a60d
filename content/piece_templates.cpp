// The piece and effect templates: sprites, layers, clips and particle bursts, each built by its factory.
#include "content/piece_templates.hpp"

#include <memory>
#include <string>

#include "pieces/chip.hpp"
#include "pieces/chip_animation_event.hpp"
#include "pieces/particle_effect.hpp"
#include "pieces/score_bubble.hpp"
#include "pieces/simple_chip.hpp"
#include "pieces/stone_chip.hpp"
#include "pieces/sugar_chip.hpp"
#include "platform/animation.hpp"
#include "platform/particle_system.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/text_mesh.hpp"

namespace {

constexpr float kCell = 0.7f;  // one slot spacing

// Body and light colours of the six chip colours, as the sprites are painted.
constexpr unsigned kBody[6] = {0xEF3E42, 0x5FC63A, 0x3C9CF2, 0xFFD63A, 0xA85CE4, 0xFF8A1E};
constexpr unsigned kLight[6] = {0xFFB0AE, 0xCFF7A6, 0xBFE3FF, 0xFFF6C2, 0xE8D0FF, 0xFFD3A3};
const char* const kSpriteColour[6] = {"red", "green", "blue", "yellow", "purple", "orange"};

void ScaleKeys(AnimationClip& clip, std::initializer_list<std::pair<float, float>> keys,
               KeyInterpolation interpolation = KeyInterpolation::Ease, const std::string& path = "") {
  AnimationCurve& x = clip.AddCurve(path, AnimatedProperty::ScaleX);
  AnimationCurve& y = clip.AddCurve(path, AnimatedProperty::ScaleY);
  for (auto [t, v] : keys) {
    x.Key(t, v, interpolation);
    y.Key(t, v, interpolation);
  }
}

// The hint: a soft breathing pulse, looping until the hint is over.
std::shared_ptr<AnimationClip> FlashingClip() {
  auto clip = std::make_shared<AnimationClip>("Flashing", WrapMode::Loop, 0.8f);
  ScaleKeys(*clip, {{0, 1}, {0.4f, 1.14f}, {0.8f, 1}});
  AnimationCurve& turn = clip->AddCurve("", AnimatedProperty::Rotation);
  turn.Key(0, 0, KeyInterpolation::Ease).Key(0.2f, 6, KeyInterpolation::Ease).Key(0.6f, -6, KeyInterpolation::Ease);
  turn.Key(0.8f, 0, KeyInterpolation::Ease);
  return clip;
}

// A little swell, then shrinking away. Simple chips scatter leaves of their colour as it starts.
std::shared_ptr<AnimationClip> MinimizingClip(bool crushBurst) {
  auto clip = std::make_shared<AnimationClip>("Minimizing", WrapMode::Once, 0.24f);
  ScaleKeys(*clip, {{0, 1}, {0.06f, 1.18f}, {0.24f, 0}});
  if (crushBurst) {
    clip->AddEvent(0, [](SceneObject& o) {
      Chip* c = o.GetBehaviour<Chip>();
      ContentAssistant* content = ContentAssistant::main();
      if (c == nullptr || content == nullptr || c->id < 0 || c->id >= 6) return;
      content->GetItem(std::string("ChipCrush") + Chip::chipTypes()[size_t(c->id)], o.position());
    });
  }
  return clip;
}

SpriteRenderer* AddSprite(SceneObject* o, const std::string& sprite, float size, const std::string& layer, int order) {
  auto* s = o->AddBehaviour<SpriteRenderer>();
  s->sprite = sprite;
  s->size = {size, size};
  s->sortingLayerName = layer;
  s->sortingOrder = order;
  return s;
}

Animation* AddAnimation(SceneObject* o, std::initializer_list<std::shared_ptr<AnimationClip>> clips) {
  auto* a = o->AddBehaviour<Animation>();
  a->playAutomatically = false;
  for (const auto& c : clips) a->AddClip(c);
  return a;
}

Chip* AddChip(SceneObject* o, int id, int powerId) {
  auto* c = o->AddBehaviour<Chip>();
  c->id = id;
  c->powerId = powerId;
  return c;
}

SceneObject* MakeSimpleChip(int id) {
  SceneObject* o = SceneObject::Create(std::string("SimpleChip") + Chip::chipTypes()[size_t(id)]);
  AddSprite(o, std::string("chip_") + kSpriteColour[id] + ".svg", kCell, "Chips", 0);
  AddAnimation(o, {FlashingClip(), MinimizingClip(true)});
  AddChip(o, id, 0);
  o->AddBehaviour<SimpleChip>();
  o->AddBehaviour<ChipAnimationEvent>();
  return o;
}

SceneObject* MakeStone() {
  SceneObject* o = SceneObject::Create("Stone");
  AddSprite(o, "stone.svg", kCell, "Chips", 0);
  AddAnimation(o, {FlashingClip(), MinimizingClip(false)});
  AddChip(o, -1, 0);  // no colour: a stone never matches
  o->AddBehaviour<StoneChip>();
  o->AddBehaviour<ChipAnimationEvent>();
  return o;
}

SceneObject* MakeSugar() {
  SceneObject* o = SceneObject::Create("Sugar");
  AddSprite(o, "sugar.svg", kCell, "Chips", 1);
  AddAnimation(o, {FlashingClip()});
  // Bombs and boosters leave sugar alone; only an exit takes it, so a sugar level can always be finished.
  Chip* c = AddChip(o, -1, 0);
  c->destroyable = false;
  o->AddBehaviour<SugarChip>();
  o->AddBehaviour<ChipAnimationEvent>();
  return o;
}

ParticleSystem* AddBurst(SceneObject* o, const std::string& sprite, Color colour, int count) {
  auto* ps = o->AddBehaviour<ParticleSystem>();
  ps->sprite = sprite;
  ps->duration = 0.3f;
  ps->loop = false;
  ps->rateOverTime = 0;
  ps->bursts = {{0, count}};
  ps->shape = ParticleShape::Circle;
  ps->shapeRadius = 0.14f;
  ps->startColor = colour;
  ps->startRotation = {0, 360};
  ps->angularVelocity = {-420, 420};
  ps->colorOverLifetimeEnd = Color{1, 1, 1, 0};
  ps->sortingLayerName = "Effects";
  return ps;
}

ParticleEffect* AddEffect(SceneObject* o, int order) {
  auto* e = o->AddBehaviour<ParticleEffect>();
  e->sortingLayer = "Effects";
  e->sortingOrder = order;
  return e;
}

// Leaves of the chip's colour bursting out, with a few twinkles in its light colour.
SceneObject* MakeChipCrush(int id) {
  SceneObject* o = SceneObject::Create(std::string("ChipCrush") + Chip::chipTypes()[size_t(id)]);
  ParticleSystem* leaves = AddBurst(o, "particle_leaf.svg", Color::Rgb(kBody[id]), 10);
  leaves->startLifetime = {0.35f, 0.6f};
  leaves->startSpeed = {1.4f, 3.0f};
  leaves->startSize = {0.12f, 0.22f};
  leaves->gravityModifier = 0.35f;
  leaves->sizeOverLifetimeEnd = 0.5f;
  AddEffect(o, 5);

  SceneObject* sparkles = SceneObject::Create("Sparkles", o);
  ParticleSystem* twinkle = AddBurst(sparkles, "particle_sparkle.svg", Color::Rgb(kLight[id]), 6);
  twinkle->startLifetime = {0.25f, 0.45f};
  twinkle->startSpeed = {0.4f, 1.3f};
  twinkle->startSize = {0.12f, 0.2f};
  twinkle->sizeOverLifetimeStart = 1.3f;
  twinkle->sizeOverLifetimeEnd = 0.2f;
  twinkle->sortingOrder = 6;
  return o;
}

// Grey crumbs, light and dark, thrown up and falling back.
SceneObject* MakeStoneCrush() {
  SceneObject* o = SceneObject::Create("StoneCrush");
  ParticleSystem* crumbs = AddBurst(o, "particle_crumb.svg", Color::Rgb(0x9AA2AD), 14);
  crumbs->startColorMax = Color::Rgb(0x6E7580);
  crumbs->startLifetime = {0.4f, 0.7f};
  crumbs->startSpeed = {1.2f, 2.8f};
  crumbs->startSize = {0.1f, 0.2f};
  crumbs->gravityModifier = 0.7f;
  crumbs->sizeOverLifetimeEnd = 0.7f;
  AddEffect(o, 5);
  return o;
}

// The number pops up, floats a little and shrinks away. The clip moves the child "Text" so that the
// bubble's own place (under the field) stays where the points were made.
SceneObject* MakeScoreBubble() {
  SceneObject* o = SceneObject::Create("ScoreBubble");
  SceneObject* textObject = SceneObject::Create("Text", o);
  SceneObject* shadowObject = SceneObject::Create("Shadow", textObject);
  shadowObject->set_localPosition({0.025f, -0.03f});
  auto* shadow = shadowObject->AddBehaviour<TextMesh>();
  shadow->characterSize = 0.36f;
  shadow->face = FontFace::Display;
  shadow->color = Color::Rgb(0x3B2A1C, 0.8f);
  shadow->sortingLayerName = "Effects";
  shadow->sortingOrder = 19;
  auto* text = textObject->AddBehaviour<TextMesh>();
  text->characterSize = 0.36f;
  text->face = FontFace::Display;
  text->sortingLayerName = "Effects";
  text->sortingOrder = 20;

  auto clip = std::make_shared<AnimationClip>("ScoreBubbling", WrapMode::Once, 0.9f);
  ScaleKeys(*clip, {{0, 0.2f}, {0.12f, 1.25f}, {0.24f, 1}, {0.7f, 1}, {0.9f, 0}}, KeyInterpolation::Ease, "Text");
  clip->AddCurve("Text", AnimatedProperty::PositionY).Key(0, 0, KeyInterpolation::Ease).Key(0.9f, 0.5f);
  auto* anim = o->AddBehaviour<Animation>();
  anim->playAutomatically = false;
  anim->AddClip(clip);

  auto* bubble = o->AddBehaviour<ScoreBubble>();
  bubble->text = text;
  return o;
}

}  // namespace

std::vector<ContentAssistantItem> PieceTemplates() {
  std::vector<ContentAssistantItem> items;
  for (int id = 0; id < 6; ++id) {
    items.push_back(
        {std::string("SimpleChip") + Chip::chipTypes()[size_t(id)], [id] { return MakeSimpleChip(id); }, "Chips"});
  }
  items.push_back({"Stone", MakeStone, "Chips"});
  items.push_back({"Sugar", MakeSugar, "Chips"});
  items.push_back({"ScoreBubble", MakeScoreBubble, "Effects"});
  items.push_back({"StoneCrush", MakeStoneCrush, "Effects"});
  for (int id = 0; id < 6; ++id) {
    items.push_back(
        {std::string("ChipCrush") + Chip::chipTypes()[size_t(id)], [id] { return MakeChipCrush(id); }, "Effects"});
  }
  return items;
}
