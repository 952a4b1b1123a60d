// The engine demo: a row of chips on tiles, a title, a fence line, sparkles and a button that bursts them.
#include "app/demo_scene.hpp"

#include <cmath>

#include "platform/camera.hpp"
#include "platform/event_system.hpp"
#include "platform/line_renderer.hpp"
#include "platform/particle_system.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/text_mesh.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_text.hpp"
#include "platform/world.hpp"

namespace {

// Spins its object slowly and bobs it, so the demo is visibly alive.
class Bob : public Behaviour {
 public:
  // Offset in radians added to the sine's argument. The scene gives chip i the value i * 0.7, from
  // 0 to 3.5 across the row, so neighbours are out of step and the bobbing runs along it like a
  // wave.
  float phase = 0;

 protected:
  // The resting place is read once, so the object must already stand where it belongs when Start
  // runs; a later move from outside would be overwritten by the next Update.
  void Start() override { base_ = sceneObject()->localPosition(); }
  void Update() override {
    float t = float(Time::time()) * 2.0f + phase;
    // The offset is added to the stored base, not to the current position, so it never
    // accumulates. At 2 radians per second a full swing takes about 3.14 seconds and reaches 0.12
    // units either way; x stays put.
    sceneObject()->set_localPosition(base_ + Vec2{0, 0.12f * std::sin(t)});
  }

 private:
  Vec2 base_;
};

// Makes a square sprite and returns the object, not the renderer, so that callers can attach more
// behaviours or fetch the renderer to change what was set here.
SceneObject* Sprite(const char* name, const char* file, Vec2 at, float size, const char* layer, int order) {
  SceneObject* o = SceneObject::Create(name);
  o->set_position(at);
  auto* s = o->AddBehaviour<SpriteRenderer>();
  s->sprite = file;
  s->size = {size, size};
  s->sortingLayerName = layer;
  s->sortingOrder = order;
  return o;
}

}  // namespace

// Only creates objects; the draw passes that show them are registered by the caller.
void BuildDemoScene() {
  SceneObject* cameraObject = SceneObject::Create("Camera");
  auto* camera = cameraObject->AddBehaviour<Camera>();
  camera->orthographicSize = 5;
  camera->backgroundColor = Color::Rgb(0x8cc56b);
  Camera::set_main(camera);

  auto* background = Sprite("Background", "field_background.svg", {0, 0}, 10, "Background", 0)->GetBehaviour<SpriteRenderer>();
  // Replaces the 10 by 10 square from Sprite with 11.25 by 10; the height is twice the camera's
  // orthographicSize.
  background->size = {5.625f * 2, 10};

  const char* chips[] = {"chip_red.svg", "chip_green.svg", "chip_blue.svg",
                         "chip_yellow.svg", "chip_purple.svg", "chip_orange.svg"};
  // Centres run from x = -2.0 to 2.0 in steps of 0.8, so tiles 0.78 wide leave gaps of 0.02. The
  // count must match the length of chips.
  for (int i = 0; i < 6; ++i) {
    Vec2 at{-2.0f + float(i) * 0.8f, 0.5f};
    Sprite("Tile", i % 2 ? "slot_tile_alt.svg" : "slot_tile.svg", at, 0.78f, "Slots", 0);
    SceneObject* chip = Sprite("Chip", chips[i], at, 0.68f, "Chips", 0);
    chip->AddBehaviour<Bob>()->phase = float(i) * 0.7f;
  }

  SceneObject* title = SceneObject::Create("Title");
  title->set_position({0, 2.4f});
  auto* text = title->AddBehaviour<TextMesh>();
  text->text = "Seed Garden";
  text->characterSize = 0.7f;
  text->face = FontFace::Display;
  text->color = Color::Rgb(0x5a3a1a);
  text->sortingLayerName = "Effects";

  auto* line = SceneObject::Create("Fence")->AddBehaviour<LineRenderer>();
  line->SetPositions({{-3.2f, -0.3f}, {-1, -0.45f}, {1, -0.3f}, {3.2f, -0.45f}});
  line->startWidth = line->endWidth = 0.09f;
  line->startColor = Color::Rgb(0x8a5a2b);
  line->endColor = Color::Rgb(0xc08040);
  line->sortingLayerName = "Slots";
  line->sortingOrder = 5;

  SceneObject* sparkleObject = SceneObject::Create("Sparkles");
  sparkleObject->set_position({0, 0.5f});
  auto* sparkles = sparkleObject->AddBehaviour<ParticleSystem>();
  sparkles->sprite = "particle_sparkle.svg";
  sparkles->loop = false;
  sparkles->duration = 0.6f;
  sparkles->bursts = {{0, 40}};
  sparkles->startLifetime = {0.5f, 0.9f};
  sparkles->startSpeed = {1.5f, 3.5f};
  sparkles->startSize = {0.12f, 0.3f};
  sparkles->startColor = Color::Rgb(0xffe066);
  sparkles->startColorMax = Color::Rgb(0xff8fb1);
  sparkles->shape = ParticleShape::Circle;
  sparkles->shapeRadius = 0.3f;
  sparkles->gravityModifier = 0.6f;
  sparkles->colorOverLifetimeEnd = Color::Clear();
  sparkles->sortingLayerName = "Effects";
  // The click listener outlives this function, so it holds a Ref and tests it before each Play.
  Ref<ParticleSystem> burst = sparkles;

  SceneObject* canvasObject = SceneObject::Create("Canvas");
  canvasObject->AddBehaviour<Canvas>();
  canvasObject->AddBehaviour<EventSystem>();
  SceneObject* button = SceneObject::Create("Button", canvasObject);
  RectTransform::Of(button)->Set({0.5f, 0.2f}, {0.5f, 0.2f}, {0.5f, 0.5f}, {0, 0}, {240, 96});
  auto* face = button->AddBehaviour<UIImage>();
  face->sprite = "button_green.svg";
  face->border = {46, 46, 46, 46};
  face->borderScale = 0.5f;
  button->AddBehaviour<Button>()->onClick.AddListener([burst] {
    if (burst) burst->Play();
  });
  SceneObject* label = SceneObject::Create("Label", button);
  // The label is a child of the button and takes its area from it, so no size is given here.
  RectTransform::Of(label)->Stretch();
  auto* caption = label->AddBehaviour<UIText>();
  caption->text = "Burst!";
  caption->font = FontFace::Display;
  caption->fontSize = 34;
  caption->color = Color::White();
}
