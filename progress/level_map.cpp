// Map navigation: camera limits, locations coming and going with the view, drags, taps and zoom.
#include "progress/level_map.hpp"

#include <algorithm>
#include <cmath>

#include "board/level.hpp"
#include "platform/camera.hpp"
#include "platform/event_system.hpp"
#include "platform/input.hpp"
#include "platform/physics2d.hpp"
#include "platform/published.hpp"
#include "platform/scene_object.hpp"
#include "platform/screen.hpp"
#include "platform/world.hpp"
#include "presentation/content_assistant.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/level_button.hpp"
#include "progress/map_location.hpp"
#include "progress/profile_assistant.hpp"

// Scrolls and zooms a camera over a vertical chain of locations, creating and dropping them as the
// view moves. Awake fixes which levels each location holds, and OnEnable builds one location
// around the current level. From then on Update turns touches or the mouse into a pixel offset for
// Move, which shifts the camera and calls OnPositionChanged on the registered locations. Those
// call back into ShowNextLocation, ShowPreviuosLocation and RemoveLocation, so locationsList
// changes while a move is handled. After release, inertion keeps feeding Move until friction has
// used it up.
LevelMap* LevelMap::main() { return MainOf<LevelMap>(); }

namespace {
float ScreenW() { return float(Screen::width()); }
float ScreenH() { return float(Screen::height()); }

int SlotCount(ContentAssistant* registry, const std::string& key) {
  SceneObject* copy = registry ? registry->GetItem(key) : nullptr;
  if (copy == nullptr) return 0;
  copy->SetActive(false);
  const MapLocation* location = copy->GetBehaviour<MapLocation>();
  const int count = location ? location->GetLevelCount() : 0;
  copy->Destroy();
  return count;
}
}  // namespace

void LevelMap::Awake() {
  Publish(this);
  UIAssistant::onScreenResize().AddListener(this, [this] { UpdateMapParameters(); });
  UpdateMapParameters();
  // From a share of the longer screen side to pixels, the unit IsVisible compares in: 0.1 on a 720
  // x 1280 screen becomes 128. The field is multiplied in place, so a second run would scale it
  // again.
  spawnOffset *= std::max(ScreenW(), ScreenH());
  // The counts come from the templates themselves, so the art decides how many levels a location holds.
  std::vector<int> counts;
  ContentAssistant* registry = ContentAssistant::main();
  for (const std::string& key : locations) counts.push_back(SlotCount(registry, key));
  const size_t authored = locations.size();
  int slots = 0;
  for (int c : counts) slots += c;
  // Repeats the authored list in order until there is a slot for every level: with counts 10 and
  // 15 and 40 levels, 25 slots grow to 35 and then 50, giving four locations. A count of 0 ends
  // the loop, which could otherwise run forever without gaining slots.
  for (size_t i = 0; authored > 0 && slots < int(Level::all().size()) && counts[i % authored] > 0; ++i) {
    locations.push_back(locations[i % authored]);
    counts.push_back(counts[i % authored]);
    slots += counts.back();
  }
  locationLevelNumber.assign(locations.size(), 0);
  // Running total of the slots below each location, so its first level is this value plus 1:
  // counts 10, 15, 10 give 0, 10, 25.
  for (size_t i = 1; i < locations.size(); ++i) locationLevelNumber[i] = locationLevelNumber[i - 1] + counts[i - 1];
  ProfileAssistant::onProfileReplaced().AddListener(this, [this] {
    UpdateMapParameters();
    UpdateMap();
  });
  UIAssistant::onShowPage().AddListener(this, [this](const std::string& page) {
    if (page == "LevelList") UpdateMap();
  });
}

void LevelMap::UpdateMapParameters() {
  const float W = ScreenW();
  const float H = ScreenH();
  if (W <= 0 || H <= 0) return;
  // At this size the view is exactly as wide as the map, at 100 pixels a unit: 1024 on a 720 x
  // 1280 screen gives about 9.1, half the visible height. A wide screen can push it under 3.5, so
  // the lower limit is capped by it to keep the range in Zoom valid. The camera is then set back
  // to fully zoomed out.
  camSizeMax = mapSize * H * 0.5f / (W * 100);
  camSizeMin = std::min(3.5f, camSizeMax);
  if (Camera* camera = mapCamera.get()) camera->orthographicSize = camSizeMax;
}

void LevelMap::UpdateMap() {
  for (LevelButton* button : World::current().FindObjectsOfType<LevelButton>()) button->Initialize();
}

MapLocation* LevelMap::CreateLocation(int number, Vec2 position) {
  ContentAssistant* registry = ContentAssistant::main();
  if (registry == nullptr || !content) return nullptr;
  SceneObject* copy = registry->GetItem(locations[size_t(number)]);
  if (copy == nullptr) return nullptr;
  copy->SetParent(content.get(), false);
  copy->set_position(position);
  copy->set_localScale({1, 1});
  MapLocation* location = copy->GetBehaviour<MapLocation>();
  if (location == nullptr) return nullptr;
  // The number is the key AddLocation registers under, so it has to be set first.
  location->number = number;
  // Registered at once, so that its other neighbour does not make a second copy before it starts.
  AddLocation(location);
  return location;
}

void LevelMap::OnEnable() {
  if (content) content->SetActive(true);
  Camera* camera = mapCamera.get();
  if (camera != nullptr) {
    camera->sceneObject()->SetActive(true);
    Camera::set_main(camera);
  }
  if (!content || !content->children().empty() || locations.empty()) return;
  int L = 1;
  if (LevelProfile::main())
    L = LevelProfile::main()->level;
  else if (ProfileAssistant* owner = ProfileAssistant::main(); owner && owner->local_profile)
    L = owner->local_profile->current_level;
  size_t k = 0;
  for (size_t i = 0; i < locationLevelNumber.size(); ++i)
    if (locationLevelNumber[i] <= L) k = i;
  MapLocation* location = CreateLocation(int(k), content->position());
  if (location == nullptr || camera == nullptr) return;
  const SceneObject* bottom = location->previousLocationConnector.get();
  const SceneObject* top = location->nextLocationConnector.get();
  if (bottom == nullptr || top == nullptr) return;
  const Vec2 at = camera->sceneObject()->position();
  float y = (bottom->position().y + top->position().y) * 0.5f;
  // Where the screen shows less than the location (a wide screen), it opens on the current level.
  const SceneObject* buttons = location->sceneObject()->FindChild("Buttons");
  // Level 13 in a location that starts after level 10 is slot 2. A level beyond the map, such as
  // the 9999 of UnlockAllLevels, gives a slot out of range, and the view stays centred between the
  // connectors.
  const int slot = L - locationLevelNumber[k] - 1;
  if (buttons != nullptr && slot >= 0 && slot < int(buttons->children().size())) {
    const float slotY = buttons->children()[size_t(slot)]->position().y;
    if (std::abs(slotY - y) > camera->orthographicSize * 0.8f) y = slotY;
  }
  camera->sceneObject()->set_position({at.x, y});
}

void LevelMap::OnDisable() {
  for (auto& [number, location] : locationsList)
    if (location) location->sceneObject()->Destroy();
  locationsList.clear();
  drag = false;
  touching_ = false;
  inertion = {};
  if (content) content->SetActive(false);
  if (Camera* camera = mapCamera.get()) {
    camera->sceneObject()->SetActive(false);
    // Another camera may have become the main one meanwhile, and that one is left in place.
    if (Camera::main() == camera) Camera::set_main(nullptr);
  }
}

void LevelMap::AddLocation(MapLocation* location) { locationsList[location->number] = Ref<MapLocation>(location); }

void LevelMap::RemoveLocation(MapLocation* location) {
  auto it = locationsList.find(location->number);
  // A newer location may be registered under the same number, so the entry goes only if it still
  // points to this one.
  if (it != locationsList.end() && it->second.get() == location) locationsList.erase(it);
}

float LevelMap::ScreenY(const SceneObject* point) const {
  const Camera* camera = mapCamera.get();
  return camera && point ? camera->WorldToScreenPoint(point->position()).y : 0;
}

int LevelMap::IsVisible(const SceneObject* point) const {
  if (point == nullptr || !mapCamera) return 0;
  const float y = ScreenY(point);
  // With an offset of 128 and a height of 1280, y from -128 up to but not including 1408 counts as
  // inside, so neighbours are made before they scroll into sight.
  if (y < -spawnOffset) return 1;
  if (y >= ScreenH() + spawnOffset) return -1;
  return 0;
}

MapLocation* LevelMap::ShowNextLocation(MapLocation* location) {
  const int i = location->number + 1;
  if (i < 0 || i >= int(locations.size())) return nullptr;
  if (auto it = locationsList.find(i); it != locationsList.end() && it->second) return it->second.get();
  const SceneObject* connector = location->nextLocationConnector.get();
  return connector ? CreateLocation(i, connector->position()) : nullptr;
}

MapLocation* LevelMap::ShowPreviuosLocation(MapLocation* location) {
  const int i = location->number - 1;
  if (i < 0 || i >= int(locations.size())) return nullptr;
  if (auto it = locationsList.find(i); it != locationsList.end() && it->second) return it->second.get();
  const SceneObject* connector = location->previousLocationConnector.get();
  if (connector == nullptr) return nullptr;
  // Where its top connector lies is known only once the copy exists, so it is created at this
  // connector and then shifted: with the connector at y 20 and the top at 30 it moves down by 10,
  // and the two meet.
  MapLocation* below = CreateLocation(i, connector->position());
  if (below == nullptr) return nullptr;
  if (const SceneObject* top = below->nextLocationConnector.get())
    below->sceneObject()->set_position(below->sceneObject()->position() + (connector->position() - top->position()));
  return below;
}

void LevelMap::Move(Vec2 delta) {
  Camera* camera = mapCamera.get();
  if (camera == nullptr) return;
  const float H = ScreenH();
  if (auto first = locationsList.find(0); first != locationsList.end() && first->second) {
    const float y = ScreenY(first->second->previousLocationConnector.get());
    // Delta is in pixels, positive upward. If the map's bottom edge would rise above the screen's,
    // the step is cut to land exactly on it: an edge at -30 turns a delta of 50 into 30.
    if (y + delta.y >= 0) {
      inertion = {};
      delta.y = -y;
    }
  }
  const int last = int(locations.size()) - 1;
  if (auto top = locationsList.find(last); top != locationsList.end() && top->second) {
    const float y = ScreenY(top->second->nextLocationConnector.get());
    // The same at the top: an edge at 1300 on a height of 1280 turns -50 into -20. This check
    // comes second, so it wins if both apply.
    if (y + delta.y <= H) {
      inertion = {};
      delta.y = H - y;
    }
  }
  const float s = camera->orthographicSize;
  // Half of the map width left outside the view: 0 when fully zoomed out, about 3.15 units at size
  // 3.5 with camSizeMax 9.1.
  const float limit = camSizeMax > 0 ? (camSizeMax - s) * mapSize / (camSizeMax * 200) : 0;
  SceneObject* eye = camera->sceneObject();
  const Vec2 at = eye->position();
  eye->set_position({Mathf::Clamp(at.x - 2 * delta.x * s / H, -limit, limit), at.y - 2 * delta.y * s / H});
  // OnPositionChanged adds and erases entries of locationsList, so the walk goes over a copy; the
  // Ref test skips locations destroyed on the way.
  std::vector<Ref<MapLocation>> existing;
  for (auto& [number, location] : locationsList) existing.push_back(location);
  for (const Ref<MapLocation>& location : existing)
    if (location) location->OnPositionChanged();
}

void LevelMap::Zoom(float z) {
  if (Camera* camera = mapCamera.get())
    camera->orthographicSize =
        Mathf::Clamp(camera->orthographicSize + Time::unscaledDeltaTime() * z, camSizeMin, camSizeMax);
}

bool LevelMap::OnBeginDrag(Vec2 pointer, int64_t pointerId) {
  if (EventSystem::IsPointerOverUI(pointerId)) return false;
  drag = true;
  inertion = {};
  clickInfo = {pointer.x, pointer.y, float(Time::unscaledTime())};
  touches.clear();
  for (const Touch& t : Input::state().touches()) touches[t.fingerId] = t.position;
  return true;
}

void LevelMap::OnEndDrag(Vec2 pointer) {
  drag = false;
  // Judged where the drag ended: a finger that has lifted is no longer among the touches, and the
  // mouse may rest anywhere meanwhile.
  if (EventSystem::IsPointOverUI(pointer)) return;
  const bool quick = float(Time::unscaledTime()) - clickInfo.z <= tapTime;
  // Only the start and end points are compared: on a 720 x 1280 screen they may lie 36 pixels
  // apart.
  const bool still = Vec2::Distance(pointer, {clickInfo.x, clickInfo.y}) <= tapSlop * std::min(ScreenW(), ScreenH());
  const Camera* camera = mapCamera.get();
  if (!quick || !still || camera == nullptr) return;
  RaycastHit2D hit = Physics2D::GetRayIntersection(camera->ScreenPointToRay(pointer));
  if (hit && hit.collider->sceneObject()->GetBehaviour<LevelButton>() != nullptr)
    hit.collider->sceneObject()->SendMessage("OnClick", {}, false);
}

void LevelMap::MouseNavigation() {
  const Vec2 mouse = Input::mousePosition();
  if (Input::GetMouseButtonDown(0)) {
    lastPosition[0] = mouse;
    OnBeginDrag(mouse, -1);
  } else if (drag && Input::GetMouseButton(0)) {
    inertion = mouse - lastPosition[0];
    Move(inertion);
    lastPosition[0] = mouse;
  } else if (drag && !Input::GetMouseButton(0)) {
    OnEndDrag(mouse);
  }
  const Vec2 wheel = Input::mouseScrollDelta();
  if (wheel.y != 0) Zoom(wheel.y * 200);
}

void LevelMap::TouchNavigation() {
  const std::vector<Touch>& now = Input::state().touches();
  if (now.empty()) {
    if (drag) OnEndDrag(lastPosition[0]);
    touching_ = false;
    return;
  }
  if (!drag) {
    touching_ = true;
    if (!OnBeginDrag(now.front().position, now.front().fingerId)) return;
  }
  // A finger that was not down last frame adds no movement, so its landing does not make the map
  // jump.
  Vec2 sum;
  for (const Touch& t : now)
    if (touches.count(t.fingerId) != 0) sum = sum + t.deltaPosition;
  touches.clear();
  for (const Touch& t : now) touches[t.fingerId] = t.position;
  // On the frame where the first finger lifts nothing is overwritten, so the fling keeps the speed
  // of the frame before.
  if (now.front().phase != TouchPhase::Ended) {
    inertion = sum / float(now.size());
    lastPosition[0] = now.front().position;
    Move(inertion);
  }
  if (now.size() >= 2) {
    const float d0 = Vec2::Distance(now[0].position - now[0].deltaPosition, now[1].position - now[1].deltaPosition);
    const float d1 = Vec2::Distance(now[0].position, now[1].position);
    // Fingers spreading from 200 to 210 pixels at size 9.1 give -91 a second, about -1.5 in one
    // frame at 60 frames a second: a zoom in.
    if (d0 != d1 && d0 > 0 && mapCamera) Zoom((d0 - d1) / d0 * mapCamera->orthographicSize * 200);
  }
}

void LevelMap::Update() {
  // touching_ keeps the frame after the last finger lifts on the touch path, where the drag is
  // ended.
  if (Input::touchCount() > 0 || touching_)
    TouchNavigation();
  else
    MouseNavigation();
  if (drag) return;
  // Runs even with no inertion, so the edge limits and the neighbours are also brought up to date
  // after a wheel zoom.
  Move(inertion);
  const float length = inertion.magnitude();
  // inertion is in pixels a frame and loses `friction` a second: 20 at friction 10 fades in two
  // seconds. Scaling by reduced / length keeps the direction.
  const float reduced = std::max(0.0f, length - Time::unscaledDeltaTime() * friction);
  inertion = reduced > 0 ? inertion * (reduced / length) : Vec2{};
}
