// The lightning: follows its two ends, redraws its bends a few times a second, fades out when it is done.
#include "pieces/lightning.hpp"

#include "platform/animation.hpp"
#include "platform/animation_binding.hpp"
#include "platform/line_renderer.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "presentation/content_assistant.hpp"

// Draws a jagged line between two scene objects and keeps it attached to them until one goes away
// or the line is removed. CreateLightning fills in the ends, colour and bend count on a new object
// before Start reads them to size the bends and the line. After that Update redraws every frame,
// with fresh bend offsets only at intervals. When an end is lost, Update calls Remove instead,
// which starts FadeOut, and that routine destroys the object.
Lightning* Lightning::CreateLightning(int bend, SceneObject* from, SceneObject* to, Color color) {
  ContentAssistant* content = ContentAssistant::main();
  if (content == nullptr || from == nullptr || to == nullptr) return nullptr;
  SceneObject* o = content->GetItem("Lightning", from->position());
  Lightning* lightning = o ? o->GetBehaviour<Lightning>() : nullptr;
  if (lightning == nullptr) return nullptr;
  // A negative count becomes 0, which gives a straight line of two points. Start sizes bendPoint
  // from this value and Redraw indexes by it, so it must not grow after Start.
  lightning->bend = bend < 0 ? 0 : bend;
  lightning->start = from;
  lightning->end = to;
  lightning->color = color;
  lightning->a = from->position();
  lightning->b = to->position();
  return lightning;
}

void Lightning::Awake() {
  // Lets an animation clip read and write `fade` by name; both accessors return false for an
  // object that has no Lightning.
  AnimationBinding::RegisterFloat(
      "Lightning.fade",
      [](SceneObject& o, float& out) {
        const Lightning* l = o.GetBehaviour<Lightning>();
        if (l != nullptr) out = l->fade;
        return l != nullptr;
      },
      [](SceneObject& o, float value) {
        Lightning* l = o.GetBehaviour<Lightning>();
        if (l != nullptr) l->fade = value;
        return l != nullptr;
      });
}

void Lightning::Start() {
  line = sceneObject()->GetBehaviour<LineRenderer>();
  if (SceneObject* child = sceneObject()->FindChild("Core")) core = child->GetBehaviour<LineRenderer>();
  bendPoint.assign(size_t(bend), Vec2{});
  if (LineRenderer* l = line.get()) {
    l->startColor = color;
    l->endColor = color;
    l->set_positionCount(bend + 2);
    l->sortingLayerName = sortingLayer;
    l->sortingOrder = sortingOrder;
  }
  if (LineRenderer* inner = core.get()) {
    inner->sortingLayerName = sortingLayer;
    inner->sortingOrder = sortingOrder + 1;
  }
  if (SceneObject* slots = SceneObject::Find("Slots")) sceneObject()->SetParent(slots, true);
  Redraw();
}

void Lightning::Update() {
  const bool ends = start && end && start->activeInHierarchy() && end->activeInHierarchy() && !start->destroying() &&
                    !end->destroying();
  if (!ends) {
    Remove();
    return;
  }
  Redraw();
}

void Lightning::Redraw() {
  // Once the fade has begun, a and b keep their last values, so the line no longer follows its
  // pieces.
  if (!destroing && start && end) {
    a = start->position();
    b = end->position();
  }
  distance = Vec2::Distance(a, b);
  const float now = float(Time::time());
  // At frequency 20 the bends change at most every 0.05 s; lastTime starts at -100 so that the
  // first call sets them. Each offset stays within a tenth of the length: distance 4 and a random
  // value of 0.75 give 4 * 0.5 * 0.1 = 0.2.
  if (now > lastTime + 1 / frequency) {
    lastTime = now;
    for (Vec2& p : bendPoint)
      p = {distance * (2 * Random::value() - 1) * 0.1f, distance * (2 * Random::value() - 1) * 0.1f};
  }
  LineRenderer* l = line.get();
  if (l == nullptr) return;
  points.resize(size_t(bend + 2));
  points.front() = a;
  for (int i = 1; i <= bend; ++i)
    points[size_t(i)] = a + (b - a) * Mathf::Clamp01(float(i) / float(bend + 1)) + bendPoint[size_t(i - 1)];
  points.back() = b;
  Color c = color;
  c.a *= fade;
  l->startColor = c;
  l->endColor = c;
  l->SetPositions(points);
  // The hot core along the coloured glow, when the template has one.
  if (LineRenderer* inner = core.get()) {
    Color hot = Color::Lerp(color, Color::White(), 0.75f);
    hot.a *= fade;
    inner->startColor = hot;
    inner->endColor = hot;
    inner->SetPositions(points);
  }
}

void Lightning::Remove() {
  // Update calls this every frame once an end is gone; the flag set by FadeOut turns the repeats
  // away.
  if (destroing) return;
  StartRoutine(FadeOut());
}

Routine Lightning::FadeOut() {
  destroing = true;
  // A clip already running finishes first, since the next Play would cut into it.
  co_await WaitWhile{[this] { return Playing(); }};
  if (Animation* anim = sceneObject()->GetBehaviour<Animation>(); anim && anim->Play("LightningFadeOut"))
    co_await WaitWhile{[this] { return Playing(); }};
  sceneObject()->Destroy();
}

bool Lightning::Playing() const {
  const Animation* anim = sceneObject()->GetBehaviour<Animation>();
  return anim != nullptr && anim->isPlaying();
}
