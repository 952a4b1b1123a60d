// The user interface's frame work: walking the canvases to draw them, ray tests and pointer handling.
#include "platform/ui/ui_system.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"

namespace {

using Visitor = std::function<void(SceneObject*, const UIDrawItem&)>;

// Visits a subtree depth first, each object before its children and siblings in order; drawing and
// hit testing both rely on this order. frameRect and frameSpace are the layout of the closest
// rectangle or canvas and its map to the screen, handed down so that the chain above is not
// resolved again for each element. An inactive or dying child is skipped with everything below it.
void Walk(SceneObject* o, Rect frameRect, const UISpace& frameSpace, float degrees, const Visitor& visit) {
  for (size_t i = 0; i < o->childCount(); ++i) {
    SceneObject* c = o->GetChild(i);
    if (!c->activeSelf() || c->destroying()) continue;
    if (const Canvas* nested = c->GetBehaviour<Canvas>()) {
      // A nested canvas starts afresh: its own scale, no offset, and no rotation taken from the
      // objects above it.
      UISpace s{{nested->scaleFactor(), nested->scaleFactor()}, {}};
      UIDrawItem item{s.Apply(nested->rect()), {0.5f, 0.5f}, 0, nested->scaleFactor()};
      visit(c, item);
      Walk(c, nested->rect(), s, 0, visit);
    } else if (const RectTransform* rt = c->GetBehaviour<RectTransform>()) {
      Rect layout = rt->LayoutIn(frameRect);
      UISpace space = frameSpace.Then(rt->LocalSpace(layout));
      float turn = degrees + c->localRotation();
      // One number stands for both axes here, taken from the vertical scale; fabs keeps it
      // positive when the element is flipped.
      visit(c, UIDrawItem{space.Apply(layout), rt->pivot, turn, std::fabs(space.scale.y)});
      Walk(c, layout, space, turn, visit);
    } else {
      // A plain grouping object: its children lay out in the same frame.
      Walk(c, frameRect, frameSpace, degrees, visit);
    }
  }
}

// Canvases below another canvas are left out because Walk reaches them from their root; listing
// them here as well would visit them twice.
std::vector<Canvas*> RootCanvases() {
  std::vector<Canvas*> roots;
  for (Canvas* c : World::current().FindObjectsOfType<Canvas>()) {
    if (!c->isActiveAndEnabled()) continue;
    bool nested = false;
    for (SceneObject* p = c->sceneObject()->parent(); p != nullptr && !nested; p = p->parent())
      nested = p->GetBehaviour<Canvas>() != nullptr;
    if (!nested) roots.push_back(c);
  }
  // The sort is stable, so canvases with equal sortingOrder keep the order in which they were
  // found.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return roots;
}

// An enabled button blocks even without a raycast graphic, and even when it is not interactable,
// so a press on it does not fall through to what lies below.
bool BlocksRays(SceneObject* o) {
  for (const auto& b : o->behaviours()) {
    if (!b->isActiveAndEnabled()) continue;
    if (auto* g = dynamic_cast<UIGraphic*>(b.get()); g != nullptr && g->raycastTarget) return true;
    if (dynamic_cast<Button*>(b.get()) != nullptr) return true;
  }
  return false;
}

// One pointer held down: the mouse or a finger, and the button it went down on.
struct PointerRecord {
  bool mouse = false;
  int64_t fingerId = 0;
  Ref<Button> pressed;
  Vec2 position;
};

struct UIPointerState {
  // Starts at the largest value so that frame 0 is not mistaken for one already handled.
  uint64_t lastFrame = std::numeric_limits<uint64_t>::max();
  std::vector<PointerRecord> pointers;
  // Hover and press looks: recomputed when a pointer is busy or the mouse moved, and a few times a
  // second otherwise (a page may slide under a resting mouse). Only the buttons whose look we set
  // are touched again, so an idle interface costs nothing per frame.
  Vec2 lastMouse{-1e9f, -1e9f};
  uint64_t lastLookFrame = 0;
  std::vector<Ref<Button>> styled;
};
constexpr uint64_t kLookRefreshFrames = 15;

// There is one mouse pointer, so the id is compared only for fingers.
int FindIndex(const UIPointerState& s, bool mouse, int64_t id) {
  for (size_t i = 0; i < s.pointers.size(); ++i)
    if (s.pointers[i].mouse == mouse && (mouse || s.pointers[i].fingerId == id)) return int(i);
  return -1;
}

PointerRecord* FindRecord(UIPointerState& s, bool mouse, int64_t id) {
  int i = FindIndex(s, mouse, id);
  return i < 0 ? nullptr : &s.pointers[size_t(i)];
}

// A press that finds no usable button is recorded too, with an empty reference: its release then
// clicks nothing, even over a button. A second press of the same pointer replaces the first
// record.
void Press(UIPointerState& s, bool mouse, int64_t id, Vec2 at) {
  Button* b = ButtonFor(RaycastUI(at));
  PointerRecord rec{mouse, id, (b != nullptr && b->usable()) ? Ref<Button>(b) : Ref<Button>(), at};
  if (PointerRecord* old = FindRecord(s, mouse, id))
    *old = rec;
  else
    s.pointers.push_back(rec);
}

void Release(UIPointerState& s, bool mouse, int64_t id, Vec2 at, bool canceled) {
  int i = FindIndex(s, mouse, id);
  if (i < 0) return;
  // Copied out because the erase destroys the record. The erase comes before the action is
  // invoked, so the list no longer holds this press while the action runs.
  Ref<Button> pressed = s.pointers[size_t(i)].pressed;
  s.pointers.erase(s.pointers.begin() + i);
  if (canceled) return;
  Button* b = pressed.get();
  // The hit test is repeated at the release point, so sliding off the button drops the click and
  // sliding back onto it before the release keeps it.
  if (b != nullptr && b->usable() && ButtonFor(RaycastUI(at)) == b) b->onClick.Invoke();
}

}  // namespace

void ForEachUIElement(const Visitor& visit) {
  for (Canvas* c : RootCanvases()) {
    SceneObject* o = c->sceneObject();
    UISpace s{{c->scaleFactor(), c->scaleFactor()}, {}};
    // Walk starts at the children, so the canvas object itself is visited here, as an element
    // covering the canvas rectangle.
    visit(o, UIDrawItem{s.Apply(c->rect()), {0.5f, 0.5f}, 0, c->scaleFactor()});
    Walk(o, c->rect(), s, 0, visit);
  }
}

void DrawUI(Graphics& g) {
  ForEachUIElement([&g](SceneObject* o, const UIDrawItem& item) {
    for (const auto& b : o->behaviours()) {
      auto* graphic = dynamic_cast<UIGraphic*>(b.get());
      if (graphic != nullptr && graphic->isActiveAndEnabled()) graphic->Draw(g, item);
    }
  });
}

// Each later hit overwrites the earlier one, so the walk cannot stop at the first match.
SceneObject* RaycastUI(Vec2 screen) {
  SceneObject* top = nullptr;
  // Later in drawing order is on top.
  ForEachUIElement([&](SceneObject* o, const UIDrawItem& item) {
    if (item.screenRect.Contains(screen) && BlocksRays(o)) top = o;
  });
  return top;
}

bool IsPointOverUI(Vec2 screen) { return RaycastUI(screen) != nullptr; }

// Climbs from the hit object, so a label or image inside a button counts as the button. The climb
// ends at the first canvas, after its own buttons were tried, so a nested canvas does not pass
// hits to a button around it.
Button* ButtonFor(SceneObject* hit) {
  for (SceneObject* o = hit; o != nullptr; o = o->parent()) {
    for (Button* b : o->GetBehaviours<Button>())
      if (b->isActiveAndEnabled()) return b;
    if (o->GetBehaviour<Canvas>() != nullptr) break;
  }
  return nullptr;
}

// Works at most once per frame, however often it is called. Presses and releases come first, then
// lost pointers are dropped, and the looks are set last, so they show the scene as the click
// actions left it.
void UpdateUI() {
  UIPointerState& s = World::current().statics<UIPointerState>();
  uint64_t frame = Time::frameCount();
  if (s.lastFrame == frame) return;
  s.lastFrame = frame;

  const InputState& in = Input::state();
  Vec2 mouse = in.mousePosition();
  bool down = in.GetMouseButtonDown(0), up = in.GetMouseButtonUp(0), held = in.GetMouseButton(0);
  if (down && up && !held) {
    // Pressed and released within one frame: still a click.
    Press(s, true, 0, mouse);
    Release(s, true, 0, mouse, false);
  } else {
    // When the mouse button is released and pressed again within a frame and stays held, the old
    // press must end before the new one replaces its record.
    if (up) Release(s, true, 0, mouse, false);
    if (down) Press(s, true, 0, mouse);
  }
  if (PointerRecord* r = FindRecord(s, true, 0)) r->position = mouse;

  // A copy: click actions may change the scene, and the scene may feed scripted input.
  std::vector<Touch> touches = in.touches();
  for (const Touch& t : touches) {
    switch (t.phase) {
      case TouchPhase::Began:
        Press(s, false, t.fingerId, t.position);
        break;
      case TouchPhase::Ended:
        Release(s, false, t.fingerId, t.position, false);
        break;
      case TouchPhase::Canceled:
        Release(s, false, t.fingerId, t.position, true);
        break;
      default:
        // The position is kept current so that the press look below can follow a finger off its
        // button and back.
        if (PointerRecord* r = FindRecord(s, false, t.fingerId)) r->position = t.position;
        break;
    }
  }
  // A finger that vanished without an end of its own takes its press with it.
  std::erase_if(s.pointers, [&](const PointerRecord& r) {
    // The mouse record likewise lasts only while the button is held, even if no release was
    // reported.
    if (r.mouse) return !held;
    return std::none_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == r.fingerId; });
  });

  const bool busy = down || up || !s.pointers.empty() || !touches.empty();
  // With a resting mouse and no pointers, looks set at frame 100 are next computed at frame 115.
  if (!busy && mouse == s.lastMouse && frame - s.lastLookFrame < kLookRefreshFrames) return;
  s.lastMouse = mouse;
  s.lastLookFrame = frame;

  Button* hovered = ButtonFor(RaycastUI(mouse));
  std::vector<Button*> held_on;
  for (const PointerRecord& r : s.pointers) {
    Button* b = r.pressed.get();
    // A held button looks pressed only while its pointer is still over it, the same test that
    // decides the click on release.
    if (b != nullptr && ButtonFor(RaycastUI(r.position)) == b) held_on.push_back(b);
  }
  std::vector<Ref<Button>> styled;
  if (hovered != nullptr) styled.emplace_back(hovered);
  for (Button* b : held_on)
    if (b != hovered) styled.emplace_back(b);
  // Buttons styled last time but not now lose their hover or press look. The reference is tested
  // first because a button may have been destroyed since.
  for (const Ref<Button>& old : s.styled)
    if (old && std::find(styled.begin(), styled.end(), old) == styled.end() && old->isActiveAndEnabled())
      old->SetPointerState(false, false);
  for (const Ref<Button>& b : styled) {
    if (!b->isActiveAndEnabled()) continue;
    bool pressed = std::find(held_on.begin(), held_on.end(), b.get()) != held_on.end();
    b->SetPointerState(b.get() == hovered, pressed);
  }
  // Remembered so that the next pass knows which looks to take back.
  s.styled = std::move(styled);
}
