// Board templates: one cell of the field with its companions, fences, sugar exits, the lawn behind, and
// the obstacles (blocks, weed, branches, jelly) with their clips and the bursts they leave.
#include "content/board_templates.hpp"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "board/block.hpp"
#include "board/branch.hpp"
#include "board/field_assistant.hpp"
#include "board/field_background.hpp"
#include "board/slot.hpp"
#include "board/slot_gravity.hpp"
#include "board/slot_teleport.hpp"
#include "board/weed.hpp"
#include "pieces/particle_effect.hpp"
#include "platform/animation.hpp"
#include "platform/particle_system.hpp"
#include "platform/physics2d.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_image.hpp"

namespace {

float Cell() {
  FieldAssistant* builder = FieldAssistant::main();
  return builder ? builder->slotoffset : 0.7f;
}

// Picks the checker tile once the build has given the slot its coordinates.
class SlotTile : public Behaviour {
 protected:
  void Start() override {
    Slot* slot = sceneObject()->GetBehaviour<Slot>();
    SpriteRenderer* tile = sceneObject()->GetBehaviour<SpriteRenderer>();
    if (slot != nullptr && tile != nullptr && (slot->x + slot->y) % 2 != 0) tile->sprite = "slot_tile_alt.svg";
  }
};

SceneObject* SlotEmpty() {
  const float cell = Cell();
  SceneObject* o = SceneObject::Create("SlotEmpty");
  auto* tile = o->AddBehaviour<SpriteRenderer>();
  tile->sprite = "slot_tile.svg";
  // A hair wider than the cell: neighbouring tiles overlap at their smoothed edges instead of
  // leaving a line of the backdrop between them.
  tile->size = {cell * 1.02f, cell * 1.02f};
  tile->sortingLayerName = "Slots";
  auto* collider = o->AddBehaviour<BoxCollider2D>();
  collider->size = {cell, cell};
  o->AddBehaviour<SlotForChip>();
  o->AddBehaviour<SlotGravity>();
  o->AddBehaviour<SlotTeleport>()->targetID = 0;
  o->AddBehaviour<Slot>()->gravity = true;
  o->AddBehaviour<SlotTile>();
  return o;
}

// The fence stands upright for a side border; the wall phase turns it for the top and bottom.
SceneObject* Wall() {
  const float cell = Cell();
  SceneObject* o = SceneObject::Create("Wall");
  auto* fence = o->AddBehaviour<SpriteRenderer>();
  fence->sprite = "wall_v.svg";
  fence->size = {0.3125f * cell, 1.25f * cell};
  fence->sortingLayerName = "Foreground";
  fence->sortingOrder = 0;
  return o;
}

SceneObject* SugarDrop() {
  const float cell = Cell();
  SceneObject* o = SceneObject::Create("SugarDrop");
  auto* marker = o->AddBehaviour<SpriteRenderer>();
  marker->sprite = "sugar_exit.svg";
  marker->size = {cell, 1.75f * cell};
  marker->sortingLayerName = "Foreground";
  marker->sortingOrder = 1;  // its notch hangs over the border fence
  return o;
}

// The lawn is an interface image, but it lies behind the field: its canvas stays off so that the
// interface pass skips it, and FieldBackground::DrawBackgrounds draws it before the scene.
SceneObject* FieldBackgroundObject() {
  SceneObject* root = SceneObject::Create("FieldBackground");
  auto* canvas = root->AddBehaviour<Canvas>();
  canvas->sortingOrder = -100;
  canvas->set_enabled(false);
  SceneObject* o = SceneObject::Create("Background", root);
  RectTransform::Of(o)->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* image = o->AddBehaviour<UIImage>();
  image->sprite = FieldBackground::portraitPicture;
  image->raycastTarget = false;
  o->AddBehaviour<FieldBackground>();
  return root;
}

void ScaleKeys(AnimationClip& clip, std::initializer_list<std::pair<float, float>> keys, const std::string& path = "") {
  AnimationCurve& x = clip.AddCurve(path, AnimatedProperty::ScaleX);
  AnimationCurve& y = clip.AddCurve(path, AnimatedProperty::ScaleY);
  for (auto [t, v] : keys) {
    x.Key(t, v, KeyInterpolation::Ease);
    y.Key(t, v, KeyInterpolation::Ease);
  }
}

// A hit that does not break it: the block jolts, squashes and settles.
std::shared_ptr<AnimationClip> BlockCrushClip() {
  auto clip = std::make_shared<AnimationClip>("BlockCrush", WrapMode::Once, 0.25f);
  ScaleKeys(*clip, {{0, 1}, {0.06f, 0.86f}, {0.15f, 1.06f}, {0.25f, 1}});
  AnimationCurve& turn = clip->AddCurve("", AnimatedProperty::Rotation);
  turn.Key(0, 0).Key(0.05f, -7).Key(0.12f, 5).Key(0.19f, -2).Key(0.25f, 0);
  return clip;
}

// The last hit: a swell, then gone, fading on the way.
std::shared_ptr<AnimationClip> BlockDestroyClip() {
  auto clip = std::make_shared<AnimationClip>("BlockDestroy", WrapMode::Once, 0.28f);
  ScaleKeys(*clip, {{0, 1}, {0.07f, 1.16f}, {0.28f, 0}});
  clip->AddCurve("", AnimatedProperty::ColorA).Key(0, 1).Key(0.12f, 1).Key(0.28f, 0);
  return clip;
}

// Jelly quivers when it loses a layer.
std::shared_ptr<AnimationClip> JellyCrushClip() {
  auto clip = std::make_shared<AnimationClip>("JellyCrush", WrapMode::Once, 0.35f);
  clip->AddCurve("", AnimatedProperty::ScaleX)
      .Key(0, 1)
      .Key(0.08f, 1.14f)
      .Key(0.18f, 0.93f)
      .Key(0.27f, 1.04f)
      .Key(0.35f, 1);
  clip->AddCurve("", AnimatedProperty::ScaleY)
      .Key(0, 1)
      .Key(0.08f, 0.86f)
      .Key(0.18f, 1.07f)
      .Key(0.27f, 0.97f)
      .Key(0.35f, 1);
  return clip;
}

// Weed shrivels: it twists and shrinks away.
std::shared_ptr<AnimationClip> JellyDestroyClip() {
  auto clip = std::make_shared<AnimationClip>("JellyDestroy", WrapMode::Once, 0.3f);
  ScaleKeys(*clip, {{0, 1}, {0.08f, 1.1f}, {0.3f, 0}});
  clip->AddCurve("", AnimatedProperty::Rotation).Key(0, 0).Key(0.3f, 45, KeyInterpolation::Ease);
  return clip;
}

// The slow breathing wobble of resting jelly, looped on its body.
std::shared_ptr<AnimationClip> JellyWobbleClip() {
  auto clip = std::make_shared<AnimationClip>("Wobble", WrapMode::Loop, 1.6f);
  clip->AddCurve("", AnimatedProperty::ScaleX)
      .Key(0, 1, KeyInterpolation::Ease)
      .Key(0.8f, 1.035f, KeyInterpolation::Ease)
      .Key(1.6f, 1);
  clip->AddCurve("", AnimatedProperty::ScaleY)
      .Key(0, 1, KeyInterpolation::Ease)
      .Key(0.8f, 0.965f, KeyInterpolation::Ease)
      .Key(1.6f, 1);
  return clip;
}

SpriteRenderer* AddPicture(SceneObject* o, const std::string& sprite, const std::string& layer, int order) {
  const float cell = Cell();
  auto* r = o->AddBehaviour<SpriteRenderer>();
  r->sprite = sprite;
  r->size = {cell, cell};
  r->sortingLayerName = layer;
  r->sortingOrder = order;
  return r;
}

Animation* AddClips(SceneObject* o, std::initializer_list<std::shared_ptr<AnimationClip>> clips) {
  auto* a = o->AddBehaviour<Animation>();
  a->playAutomatically = false;
  for (const auto& c : clips) a->AddClip(c);
  return a;
}

SceneObject* BlockObject() {
  SceneObject* o = SceneObject::Create("Block");
  AddPicture(o, "block_1.svg", "Chips", 0);
  AddClips(o, {BlockCrushClip(), BlockDestroyClip()});
  auto* block = o->AddBehaviour<Block>();
  block->sprites = {"block_1.svg", "block_2.svg", "block_3.svg"};
  block->crush_effect = "BlockCrush";
  return o;
}

SceneObject* WeedObject() {
  SceneObject* o = SceneObject::Create("Weed");
  AddPicture(o, "weed.svg", "Chips", 0);
  AddClips(o, {JellyDestroyClip()});
  o->AddBehaviour<Weed>()->crush_effect = "WeedCrush";
  return o;
}

// Above the chips, so the chip it holds shows between its twigs.
SceneObject* BranchObject() {
  SceneObject* o = SceneObject::Create("Branch");
  AddPicture(o, "branch.svg", "Foreground", -1);
  o->AddBehaviour<Branch>();
  return o;
}

// The body wobbles on its own player; the jelly's player quivers and removes the whole piece.
SceneObject* JellyObject(int layers) {
  SceneObject* o = SceneObject::Create(layers == 1 ? "SingleLayerJelly" : "Jelly");
  AddClips(o, {JellyCrushClip(), BlockDestroyClip()});
  SceneObject* body = SceneObject::Create("Body", o);
  AddPicture(body, "jelly_1.svg", "Slots", 1);
  auto* wobble = body->AddBehaviour<Animation>();
  wobble->AddClip(JellyWobbleClip());
  auto* jelly = o->AddBehaviour<Jelly>();
  jelly->level = layers;
  jelly->sprites = {"jelly_1.svg", "jelly_2.svg", "jelly_3.svg"};
  jelly->crush_effect = "JellyCrush";
  return o;
}

struct BurstLook {
  std::string sprite;
  unsigned colour;
  unsigned colourMax;
  int count;
  MinMax speed;
  MinMax size;
  float gravity;
};

ParticleSystem* AddBurst(SceneObject* o, const BurstLook& look, int order) {
  auto* ps = o->AddBehaviour<ParticleSystem>();
  ps->sprite = look.sprite;
  ps->duration = 0.3f;
  ps->loop = false;
  ps->rateOverTime = 0;
  ps->bursts = {{0, look.count}};
  ps->shape = ParticleShape::Circle;
  ps->shapeRadius = 0.2f;
  ps->startColor = Color::Rgb(look.colour);
  ps->startColorMax = Color::Rgb(look.colourMax);
  ps->startLifetime = {0.35f, 0.65f};
  ps->startSpeed = look.speed;
  ps->startSize = look.size;
  ps->startRotation = {0, 360};
  ps->angularVelocity = {-360, 360};
  ps->gravityModifier = look.gravity;
  ps->sizeOverLifetimeEnd = 0.5f;
  ps->colorOverLifetimeEnd = Color{1, 1, 1, 0};
  ps->sortingLayerName = "Effects";
  ps->sortingOrder = order;
  return ps;
}

// An effect of one or two bursts, gone once its particles are.
SceneObject* Effect(const std::string& name, const BurstLook& main, const BurstLook* extra = nullptr) {
  SceneObject* o = SceneObject::Create(name);
  AddBurst(o, main, 5);
  auto* effect = o->AddBehaviour<ParticleEffect>();
  effect->sortingOrder = 5;
  if (extra != nullptr) AddBurst(SceneObject::Create("Extra", o), *extra, 6);
  return o;
}

const BurstLook kSplinters{"particle_crumb.svg", 0xC98A4B, 0x8A5527, 16, {1.4f, 3.0f}, {0.13f, 0.24f}, 0.8f};
const BurstLook kDust{"particle_sparkle.svg", 0xF6E3C4, 0xEDBD7E, 6, {0.3f, 1.0f}, {0.1f, 0.18f}, 0};
const BurstLook kLeaves{"particle_leaf.svg", 0x3E9A32, 0x66C447, 12, {1.2f, 2.6f}, {0.12f, 0.22f}, 0.35f};
const BurstLook kTwigs{"particle_crumb.svg", 0x8F5A2A, 0x4A2A10, 8, {1.0f, 2.2f}, {0.08f, 0.16f}, 0.7f};
const BurstLook kFewLeaves{"particle_leaf.svg", 0x6FBF45, 0x2F6B1E, 5, {0.8f, 1.8f}, {0.12f, 0.2f}, 0.3f};
const BurstLook kJellyDrops{"particle_crumb.svg", 0xFF7BC2, 0xD2348A, 12, {1.0f, 2.4f}, {0.1f, 0.2f}, 0.5f};
const BurstLook kJellyShine{"particle_sparkle.svg", 0xFFFFFF, 0xFFC4E4, 6, {0.3f, 1.1f}, {0.12f, 0.2f}, 0};

}  // namespace

std::vector<ContentAssistantItem> BoardTemplates() {
  return {
      {"SlotEmpty", SlotEmpty, "Board"},
      {"Wall", Wall, "Board"},
      {"SugarDrop", SugarDrop, "Board"},
      {"FieldBackground", FieldBackgroundObject, "Board"},
      {"Block", BlockObject, "Board"},
      {"Weed", WeedObject, "Board"},
      {"Branch", BranchObject, "Board"},
      {"SingleLayerJelly", [] { return JellyObject(1); }, "Board"},
      {"Jelly", [] { return JellyObject(2); }, "Board"},
      {"BlockCrush", [] { return Effect("BlockCrush", kSplinters, &kDust); }, "Effects"},
      {"WeedCrush", [] { return Effect("WeedCrush", kLeaves); }, "Effects"},
      {"BranchCrush", [] { return Effect("BranchCrush", kTwigs, &kFewLeaves); }, "Effects"},
      {"JellyCrush", [] { return Effect("JellyCrush", kJellyDrops, &kJellyShine); }, "Effects"},
  };
}
