// The piece and effect templates: sprites, layers, clips and particle bursts, each built by its factory.
#include "content/piece_templates.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/colour_bomb_templates.hpp"
#include "pieces/chip.hpp"
#include "pieces/chip_animation_event.hpp"
#include "pieces/cross_bomb.hpp"
#include "pieces/particle_effect.hpp"
#include "pieces/score_bubble.hpp"
#include "pieces/simple_bomb.hpp"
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

// --- bombs -------------------------------------------------------------------------------------------

// The speed of a cross bomb's wave: one cell every 0.02 seconds.
constexpr float kWaveSpeed = kCell / 0.02f;

void PositionKeys(AnimationClip& clip, const std::string& path, Vec2 from, Vec2 to, float length) {
  clip.AddCurve(path, AnimatedProperty::PositionX).Key(0, from.x, KeyInterpolation::Linear).Key(length, to.x);
  clip.AddCurve(path, AnimatedProperty::PositionY).Key(0, from.y, KeyInterpolation::Linear).Key(length, to.y);
}

void FadeKeys(AnimationClip& clip, const std::string& path, std::initializer_list<std::pair<float, float>> keys) {
  AnimationCurve& a = clip.AddCurve(path, AnimatedProperty::ColorA);
  for (auto [t, v] : keys) a.Key(t, v, KeyInterpolation::Ease);
}

// The clip ends by removing its object: effects that live exactly as long as their animation.
void DestroyAtEnd(AnimationClip& clip) {
  clip.AddEvent(clip.length, [](SceneObject& o) { o.Destroy(); });
}

Animation* AddEffectAnimation(SceneObject* o, const std::shared_ptr<AnimationClip>& clip) {
  DestroyAtEnd(*clip);
  auto* a = o->AddBehaviour<Animation>();
  a->playAutomatically = false;
  a->AddClip(clip);
  return a;
}

// A ring that grows from the centre and fades, drawn in the light colour of the bomb.
SceneObject* AddRing(SceneObject* parent, const std::string& name, Color colour, float size, int order) {
  SceneObject* ring = SceneObject::Create(name, parent);
  SpriteRenderer* s = AddSprite(ring, "effect_ring.svg", size, "Effects", order);
  s->color = colour;
  return ring;
}

// The blast of a simple bomb: a ring of light over the eight cells around it, sparkles and leaves.
SceneObject* MakeSimpleBombBlast(int id) {
  SceneObject* o = SceneObject::Create(std::string("SimpleBombBlast") + Chip::chipTypes()[size_t(id)]);
  AddRing(o, "Ring", Color::Rgb(kLight[id]), 3 * kCell, 7);
  auto clip = std::make_shared<AnimationClip>("Blast", WrapMode::Once, 0.45f);
  ScaleKeys(*clip, {{0, 0.2f}, {0.25f, 1}, {0.45f, 1.15f}}, KeyInterpolation::Ease, "Ring");
  FadeKeys(*clip, "Ring", {{0, 1}, {0.2f, 0.9f}, {0.45f, 0}});
  AddEffectAnimation(o, clip)->Play();

  SceneObject* sparkles = SceneObject::Create("Sparkles", o);
  ParticleSystem* twinkle = AddBurst(sparkles, "particle_sparkle.svg", Color::Rgb(kLight[id]), 16);
  twinkle->shapeRadius = 0.3f;
  twinkle->startLifetime = {0.35f, 0.6f};
  twinkle->startSpeed = {2.0f, 4.0f};
  twinkle->startSize = {0.14f, 0.26f};
  twinkle->sizeOverLifetimeEnd = 0.2f;
  twinkle->sortingOrder = 8;
  SceneObject* leaves = SceneObject::Create("Leaves", o);
  ParticleSystem* leaf = AddBurst(leaves, "particle_leaf.svg", Color::Rgb(kBody[id]), 14);
  leaf->shapeRadius = 0.3f;
  leaf->startLifetime = {0.45f, 0.75f};
  leaf->startSpeed = {1.5f, 3.5f};
  leaf->startSize = {0.14f, 0.24f};
  leaf->gravityModifier = 0.35f;
  leaf->sizeOverLifetimeEnd = 0.5f;
  leaf->sortingOrder = 6;
  return o;
}

// The bomb swells, lets its glow go and pops, leaving its blast behind.
std::shared_ptr<AnimationClip> SimpleBumpClip() {
  auto clip = std::make_shared<AnimationClip>("SimpleBump", WrapMode::Once, 0.3f);
  clip->AddActiveKey("Glow", 0, false);
  ScaleKeys(*clip, {{0, 1}, {0.12f, 1.35f}, {0.3f, 0}});
  clip->AddEvent(0.12f, [](SceneObject& o) {
    Chip* c = o.GetBehaviour<Chip>();
    ContentAssistant* content = ContentAssistant::main();
    if (c == nullptr || content == nullptr || c->id < 0 || c->id >= 6) return;
    content->GetItem(std::string("SimpleBombBlast") + Chip::chipTypes()[size_t(c->id)], o.position());
  });
  return clip;
}

// The halo behind an area bomb breathes, so a bomb is seen among the chips at a glance.
SceneObject* AddGlow(SceneObject* bomb, int id) {
  SceneObject* glow = SceneObject::Create("Glow", bomb);
  SpriteRenderer* s = AddSprite(glow, "bomb_glow.svg", 1.9f * kCell, "Chips", -1);
  s->color = Color::Rgb(kBody[id]);
  auto pulse = std::make_shared<AnimationClip>("Pulse", WrapMode::Loop, 1.2f);
  ScaleKeys(*pulse, {{0, 0.9f}, {0.6f, 1.15f}, {1.2f, 0.9f}});
  FadeKeys(*pulse, "", {{0, 0.5f}, {0.6f, 0.95f}, {1.2f, 0.5f}});
  auto* a = glow->AddBehaviour<Animation>();
  a->AddClip(pulse);
  return glow;
}

SceneObject* MakeSimpleBomb(int id) {
  SceneObject* o = SceneObject::Create(std::string("SimpleBomb") + Chip::chipTypes()[size_t(id)]);
  AddSprite(o, std::string("simple_bomb_") + kSpriteColour[id] + ".svg", kCell, "Chips", 1);
  AddGlow(o, id);
  AddAnimation(o, {FlashingClip(), SimpleBumpClip()});
  AddChip(o, id, 1);
  o->AddBehaviour<SimpleBomb>();
  o->AddBehaviour<ChipAnimationEvent>();
  return o;
}

// A straight direction's child on a cross bomb or a mix effect: how it is named, where it points.
struct Arm {
  Side side;
  const char* name;
  Vec2 direction;
  float rotation;  // the arrow sprite points up
};
constexpr Arm kArms[4] = {{Side::Left, "Left", {-1, 0}, 90},
                          {Side::Right, "Right", {1, 0}, -90},
                          {Side::Top, "Top", {0, 1}, 0},
                          {Side::Bottom, "Bottom", {0, -1}, 180}};

// A streak of light trailing behind an arm as it flies out along its line, ending at `tip`.
SceneObject* AddStreak(SceneObject* arm, Color colour, float length, float width, float tip, int order) {
  SceneObject* streak = SceneObject::Create("Streak", arm);
  SpriteRenderer* s = AddSprite(streak, "effect_beam.svg", length, "Effects", order);
  s->size = {length, width};
  s->color = colour;
  streak->set_localRotation(90);  // the beam is drawn lying; the arm's up is along its line
  streak->set_localPosition({0, tip - length / 2});
  return streak;
}

// The body pops; each remaining arrow flies out along its line at the speed of the wave, a streak of
// light behind it.
std::shared_ptr<AnimationClip> CrossBumpClip() {
  constexpr float kLength = 0.5f;
  auto clip = std::make_shared<AnimationClip>("CrossBump", WrapMode::Once, kLength);
  ScaleKeys(*clip, {{0, 1}, {0.06f, 1.3f}, {0.18f, 0}}, KeyInterpolation::Ease, "Body");
  for (const Arm& arm : kArms) {
    const std::string path = std::string("Side") + arm.name;
    PositionKeys(*clip, path, {}, arm.direction * (kWaveSpeed * kLength), kLength);
    clip->AddActiveKey(path + "/Streak", 0, true);
  }
  return clip;
}

SceneObject* MakeCrossBomb(int id) {
  SceneObject* o = SceneObject::Create(std::string("CrossBomb") + Chip::chipTypes()[size_t(id)]);
  SceneObject* body = SceneObject::Create("Body", o);
  AddSprite(body, std::string("cross_bomb_") + kSpriteColour[id] + ".svg", kCell, "Chips", 1);
  for (const Arm& arm : kArms) {
    // The arrow is drawn at the top edge of a whole-cell picture, so each arm turns about the centre.
    SceneObject* side = SceneObject::Create(std::string("Side") + arm.name, o);
    side->set_localRotation(arm.rotation);
    AddSprite(side, "cross_arrow.svg", kCell, "Chips", 2);
    AddStreak(side, Color::Rgb(kLight[id]), 2.5f * kCell, 0.5f * kCell, 0.3f * kCell, 6)->SetActive(false);
  }
  AddAnimation(o, {FlashingClip(), CrossBumpClip()});
  AddChip(o, id, 2);
  o->AddBehaviour<CrossBomb>();
  o->AddBehaviour<ChipAnimationEvent>();
  return o;
}

// Two simple bombs together: a wide ring of light over the diamond they clear.
SceneObject* MakeSimpleMixEffect() {
  SceneObject* o = SceneObject::Create("SimpleMixEffect");
  AddRing(o, "Ring", Color::Rgb(0xFFF3B0), 7 * kCell, 7);
  AddRing(o, "InnerRing", Color::Rgb(0xFFFFFF), 4 * kCell, 8);
  auto clip = std::make_shared<AnimationClip>("SimpleMix", WrapMode::Once, 0.6f);
  ScaleKeys(*clip, {{0, 0.1f}, {0.35f, 1}, {0.6f, 1.1f}}, KeyInterpolation::Ease, "Ring");
  FadeKeys(*clip, "Ring", {{0, 1}, {0.3f, 0.9f}, {0.6f, 0}});
  ScaleKeys(*clip, {{0, 0.1f}, {0.25f, 1}, {0.45f, 1.2f}}, KeyInterpolation::Ease, "InnerRing");
  FadeKeys(*clip, "InnerRing", {{0, 1}, {0.45f, 0}});
  AddEffectAnimation(o, clip);
  ParticleSystem* sparkles = AddBurst(o, "particle_sparkle.svg", Color::Rgb(0xFFF6C2), 40);
  sparkles->shapeRadius = 0.5f;
  sparkles->startLifetime = {0.4f, 0.8f};
  sparkles->startSpeed = {3.0f, 6.0f};
  sparkles->startSize = {0.16f, 0.3f};
  sparkles->sizeOverLifetimeEnd = 0.2f;
  sparkles->sortingOrder = 9;
  return o;
}

// Beams of light flying out from the centre along `directions`, `width` wide, one cell per `stepTime`.
SceneObject* MakeWaveEffect(const std::string& name, const std::string& prefix, const std::vector<Vec2>& directions,
                            const std::vector<std::string>& names, float width, float stepTime, int steps) {
  SceneObject* o = SceneObject::Create(name);
  const float length = stepTime * float(steps);
  auto clip = std::make_shared<AnimationClip>(name, WrapMode::Once, length + 0.1f);
  for (size_t i = 0; i < directions.size(); ++i) {
    SceneObject* arm = SceneObject::Create(prefix + names[i], o);
    const Vec2 d = directions[i];
    arm->set_localRotation(-std::atan2(d.x, d.y) / Mathf::Deg2Rad);  // its up along d
    AddStreak(arm, Color::Rgb(0xFFF6C2), 3 * kCell, width, 0, 7);
    PositionKeys(*clip, prefix + names[i], {}, d * (kCell * float(steps)), length);
    FadeKeys(*clip, prefix + names[i] + "/Streak", {{0, 1}, {length, 0.8f}, {length + 0.1f, 0}});
  }
  AddRing(o, "Ring", Color::Rgb(0xFFFFFF), 3 * kCell, 8);
  ScaleKeys(*clip, {{0, 0.2f}, {0.2f, 1}, {0.35f, 1.1f}}, KeyInterpolation::Ease, "Ring");
  FadeKeys(*clip, "Ring", {{0, 1}, {0.35f, 0}});
  AddEffectAnimation(o, clip);
  return o;
}

SceneObject* MakeCrossMixEffect() {
  std::vector<Vec2> directions;
  std::vector<std::string> names;
  for (Side s : Utils::allSides) {
    directions.push_back(Vec2{float(Utils::SideOffsetX(s)), float(Utils::SideOffsetY(s))}.normalized());
    names.emplace_back(Utils::SideName(s));
  }
  return MakeWaveEffect("CrossMixEffect", "Wave", directions, names, 0.6f * kCell, 0.05f, 12);
}

SceneObject* MakeSimpleCrossMixEffect() {
  std::vector<Vec2> directions;
  std::vector<std::string> names;
  for (const Arm& arm : kArms) {
    directions.push_back(arm.direction);
    names.emplace_back(arm.name);
  }
  return MakeWaveEffect("SimpleCrossMixEffect", "Wave", directions, names, 3 * kCell, 0.05f, 11);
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
  for (int id = 0; id < 6; ++id) {
    const std::string colour = Chip::chipTypes()[size_t(id)];
    items.push_back({"SimpleBomb" + colour, [id] { return MakeSimpleBomb(id); }, "Chips"});
    items.push_back({"CrossBomb" + colour, [id] { return MakeCrossBomb(id); }, "Chips"});
    items.push_back({"SimpleBombBlast" + colour, [id] { return MakeSimpleBombBlast(id); }, "Effects"});
  }
  items.push_back({"SimpleMixEffect", MakeSimpleMixEffect, "Effects"});
  items.push_back({"CrossMixEffect", MakeCrossMixEffect, "Effects"});
  items.push_back({"SimpleCrossMixEffect", MakeSimpleCrossMixEffect, "Effects"});
  for (ContentAssistantItem& item : ColourBombTemplates(FlashingClip)) items.push_back(std::move(item));
  return items;
}
