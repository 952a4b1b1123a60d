// The colour bombs, ladybirds, rainbow heart and lightning: sprites, clips and bursts, each built by its factory.
#include "content/colour_bomb_templates.hpp"

#include <string>

#include "pieces/chip.hpp"
#include "pieces/chip_animation_event.hpp"
#include "pieces/color_bomb.hpp"
#include "pieces/ladybird.hpp"
#include "pieces/lightning.hpp"
#include "pieces/rainbow_heart.hpp"
#include "pieces/ultra_color_bomb.hpp"
#include "platform/animation.hpp"
#include "platform/line_renderer.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/world.hpp"

namespace {

constexpr float kCell = 0.7f;  // one slot spacing
constexpr int kNoColour = -1;  // a colour id that never matches
const char* const kSpriteColour[6] = {"red", "green", "blue", "yellow", "purple", "orange"};

using HintClip = std::shared_ptr<AnimationClip> (*)();

SpriteRenderer* Sprite(SceneObject* o, const std::string& file, float size, const std::string& layer, int order) {
  auto* s = o->AddBehaviour<SpriteRenderer>();
  s->sprite = file;
  s->size = {size, size};
  s->sortingLayerName = layer;
  s->sortingOrder = order;
  return s;
}

void Scale(AnimationClip& clip, const std::string& path, std::initializer_list<std::pair<float, float>> keys) {
  AnimationCurve& x = clip.AddCurve(path, AnimatedProperty::ScaleX);
  AnimationCurve& y = clip.AddCurve(path, AnimatedProperty::ScaleY);
  for (auto [t, v] : keys) {
    x.Key(t, v, KeyInterpolation::Ease);
    y.Key(t, v, KeyInterpolation::Ease);
  }
}

void Turn(AnimationClip& clip, const std::string& path, std::initializer_list<std::pair<float, float>> keys) {
  AnimationCurve& r = clip.AddCurve(path, AnimatedProperty::Rotation);
  for (auto [t, v] : keys) r.Key(t, v, KeyInterpolation::Linear);
}

// Leaves and sparkles of the piece's colour, as an ordinary chip scatters them.
void Burst(AnimationClip& clip, float at) {
  clip.AddEvent(at, [](SceneObject& o) {
    const Chip* c = o.GetBehaviour<Chip>();
    ContentAssistant* content = ContentAssistant::main();
    if (c == nullptr || content == nullptr) return;
    const int id = c->id >= 0 && c->id < 6 ? c->id : int(Random::Range(0, 6));
    content->GetItem(std::string("ChipCrush") + Chip::chipTypes()[size_t(id)], o.position());
  });
}

std::shared_ptr<AnimationClip> Clip(const std::string& name, float length, WrapMode mode = WrapMode::Once) {
  return std::make_shared<AnimationClip>(name, mode, length);
}

Animation* Clips(SceneObject* o, std::initializer_list<std::shared_ptr<AnimationClip>> clips) {
  auto* a = o->AddBehaviour<Animation>();
  a->playAutomatically = false;
  for (const auto& c : clips) a->AddClip(c);
  return a;
}

Chip* PieceChip(SceneObject* o, int id, int powerId) {
  auto* c = o->AddBehaviour<Chip>();
  c->id = id;
  c->powerId = powerId;
  o->AddBehaviour<ChipAnimationEvent>();
  return c;
}

// The striped sphere swells and spins while its lightnings strike, then shrinks away with a burst.
std::shared_ptr<AnimationClip> StrikeClip(const std::string& name) {
  auto clip = Clip(name, 0.9f);
  Scale(*clip, "Body", {{0, 1}, {0.15f, 1.3f}, {0.7f, 1.15f}, {0.9f, 0}});
  Turn(*clip, "Body", {{0, 0}, {0.9f, 540}});
  Scale(*clip, "Halo", {{0, 0.6f}, {0.2f, 1.4f}, {0.9f, 0.2f}});
  clip->AddActiveKey("Halo", 0, true);
  Burst(*clip, 0.85f);
  return clip;
}

// A soft ring of light behind a bomb that strikes from afar; shown only while it goes off.
void Halo(SceneObject* bomb, Color colour) {
  SceneObject* halo = SceneObject::Create("Halo", bomb);
  Sprite(halo, "bomb_glow.svg", 1.8f * kCell, "Chips", 0)->color = colour;
  halo->SetActive(false);
}

SceneObject* MakeColorBomb(int id, HintClip hint) {
  SceneObject* o = SceneObject::Create(std::string("ColorBomb") + Chip::chipTypes()[size_t(id)]);
  Halo(o, Color::Lerp(Chip::colors()[size_t(id)], Color::White(), 0.5f));
  Sprite(SceneObject::Create("Body", o), std::string("color_bomb_") + kSpriteColour[id] + ".svg", kCell, "Chips", 1);
  Clips(o, {hint(), StrikeClip("ColorBump")});
  PieceChip(o, id, 3);
  o->AddBehaviour<ColorBomb>()->color = Chip::colors()[size_t(id)];
  return o;
}

// It has no colour of its own: it never lines up with chips (two of them side by side would go off at once
// instead of waiting for the player to mix them), and the mixes read its kind, not its colour.
SceneObject* MakeUltraColorBomb(HintClip hint) {
  SceneObject* o = SceneObject::Create("UltraColorBomb");
  Halo(o, Color::White());
  SceneObject* body = SceneObject::Create("Body", o);
  Sprite(body, "ultra_color_bomb.svg", kCell, "Chips", 1);
  // A slow turn at rest lets its six colours shimmer.
  auto shimmer = Clip("Shimmer", 6, WrapMode::Loop);
  Turn(*shimmer, "", {{0, 0}, {6, 360}});
  auto* turn = body->AddBehaviour<Animation>();
  turn->AddClip(shimmer);
  Clips(o, {hint(), StrikeClip("UltraColorBump")});
  PieceChip(o, kNoColour, 6);
  o->AddBehaviour<UltraColorBomb>();
  return o;
}

// The ladybird: its body turns to a heading given once, and the heading ("Direction") steers the flight.
// It pops up when it appears, opens its wings as it takes off and bursts on its target.
SceneObject* MakeLadybird(int id, HintClip hint) {
  SceneObject* o = SceneObject::Create(std::string("Ladybird") + Chip::chipTypes()[size_t(id)]);
  SceneObject* body = SceneObject::Create("LadybirdBody", o);
  SceneObject* direction = SceneObject::Create("Direction", body);
  SceneObject* wings = SceneObject::Create("Wings", direction);
  Sprite(wings, "ladybird_wings.svg", 1.45f * kCell, "Chips", 2);
  auto flap = Clip("Flap", 0.12f, WrapMode::Loop);
  Scale(*flap, "", {{0, 1}, {0.06f, 0.55f}, {0.12f, 1}});
  auto* flapping = wings->AddBehaviour<Animation>();
  flapping->AddClip(flap);
  wings->SetActive(false);
  Sprite(direction, std::string("ladybird_") + kSpriteColour[id] + ".svg", kCell, "Chips", 1);

  auto appear = Clip("LadybirdAppear", 0.3f);
  Scale(*appear, "", {{0, 0.2f}, {0.18f, 1.2f}, {0.3f, 1}});
  auto bump = Clip("LadybirdBump", 0.25f);
  Scale(*bump, "", {{0, 1}, {0.1f, 1.35f}, {0.25f, 1.1f}});
  bump->AddActiveKey("LadybirdBody/Direction/Wings", 0, true);
  auto crush = Clip("LadybirdCrush", 0.3f);
  Scale(*crush, "", {{0, 1.1f}, {0.1f, 1.5f}, {0.3f, 0}});
  Burst(*crush, 0.05f);
  Animation* a = Clips(o, {appear, hint(), bump, crush});
  a->clip = "LadybirdAppear";
  a->playAutomatically = true;
  PieceChip(o, id, 5);
  o->AddBehaviour<Ladybird>()->directionSprite = direction;
  return o;
}

// A heart with a rainbow rim, colourless like the ultra bomb: it throbs while its branches run and bursts when they are done.
SceneObject* MakeRainbowHeart(HintClip hint) {
  SceneObject* o = SceneObject::Create("RainbowHeart");
  Halo(o, Color::Rgb(0xFFF3B0));
  Sprite(SceneObject::Create("Body", o), "rainbow_heart.svg", kCell, "Chips", 1);
  auto crush = Clip("RainbowHeartCrush", 0.5f);
  Scale(*crush, "Body", {{0, 1}, {0.12f, 1.35f}, {0.3f, 1.1f}, {0.5f, 1.25f}});
  Scale(*crush, "Halo", {{0, 0.5f}, {0.25f, 1.5f}, {0.5f, 1.2f}});
  crush->AddActiveKey("Halo", 0, true);
  auto destroy = Clip("RainbowHeartDestroy", 0.3f);
  Scale(*destroy, "", {{0, 1}, {0.08f, 1.3f}, {0.3f, 0}});
  Burst(*destroy, 0.05f);
  Clips(o, {hint(), crush, destroy});
  PieceChip(o, kNoColour, 4);
  o->AddBehaviour<RainbowHeart>();
  return o;
}

SceneObject* MakeLightning() {
  SceneObject* o = SceneObject::Create("Lightning");
  // A coloured glow with a hot, thin core that tapers toward the struck piece.
  auto* line = o->AddBehaviour<LineRenderer>();
  line->startWidth = 0.2f;
  line->endWidth = 0.1f;
  auto* core = SceneObject::Create("Core", o)->AddBehaviour<LineRenderer>();
  core->startWidth = 0.07f;
  core->endWidth = 0.035f;
  auto fade = Clip("LightningFadeOut", 0.18f);
  fade->AddFloatCurve("", "Lightning.fade").Key(0, 1, KeyInterpolation::Ease).Key(0.18f, 0, KeyInterpolation::Ease);
  Clips(o, {fade});
  auto* lightning = o->AddBehaviour<Lightning>();
  lightning->sortingLayer = "Effects";
  lightning->sortingOrder = 12;
  return o;
}

}  // namespace

std::vector<ContentAssistantItem> ColourBombTemplates(HintClip hint) {
  std::vector<ContentAssistantItem> items;
  for (int id = 0; id < 6; ++id) {
    const std::string colour = Chip::chipTypes()[size_t(id)];
    items.push_back({"ColorBomb" + colour, [id, hint] { return MakeColorBomb(id, hint); }, "Chips"});
    items.push_back({"Ladybird" + colour, [id, hint] { return MakeLadybird(id, hint); }, "Chips"});
  }
  items.push_back({"UltraColorBomb", [hint] { return MakeUltraColorBomb(hint); }, "Chips"});
  items.push_back({"RainbowHeart", [hint] { return MakeRainbowHeart(hint); }, "Chips"});
  items.push_back({"Lightning", MakeLightning, "Effects"});
  return items;
}
