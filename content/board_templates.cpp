// Board templates: one cell of the field with its companions, fences, sugar exits and the lawn behind.
#include "content/board_templates.hpp"

#include "board/field_assistant.hpp"
#include "board/field_background.hpp"
#include "board/slot.hpp"
#include "board/slot_gravity.hpp"
#include "board/slot_teleport.hpp"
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

}  // namespace

std::vector<ContentAssistantItem> BoardTemplates() {
  return {
      {"SlotEmpty", SlotEmpty, "Board"},
      {"Wall", Wall, "Board"},
      {"SugarDrop", SugarDrop, "Board"},
      {"FieldBackground", FieldBackgroundObject, "Board"},
  };
}
