// The level map: locations stacked bottom to top, seen through their own camera, scrolled by drag
// with inertia and zoomed by pinch or wheel.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"

class Camera;
class MapLocation;
class SceneObject;

class LevelMap : public Behaviour {
 public:
  static LevelMap* main();

  struct ClickInfo {
    float x = 0;
    float y = 0;
    float z = 0;  // unscaled time when the drag began
  };

  float mapSize = 1024;
  Ref<Camera> mapCamera;
  float spawnOffset = 0.1f;
  Ref<SceneObject> content;
  float friction = 10;
  // The content keys of the location templates, bottom to top; index = location number. When the
  // levels outnumber their slots, the map repeats them from the first as it wakes.
  std::vector<std::string> locations;
  std::map<int, Ref<MapLocation>> locationsList;
  std::vector<int> locationLevelNumber;
  Vec2 inertion;
  bool drag = false;
  std::array<Vec2, 2> lastPosition{};
  ClickInfo clickInfo;
  std::map<int64_t, Vec2> touches;
  float camSizeMin = 0;
  float camSizeMax = 0;

  // What a tap may move before it counts as a drag, and how long it may last.
  static constexpr float tapSlop = 0.05f;
  static constexpr float tapTime = 0.3f;

  void UpdateMapParameters();
  void UpdateMap();
  void Move(Vec2 delta);
  void Zoom(float z);
  // 1 below the screen band, -1 above it, 0 inside.
  int IsVisible(const SceneObject* point) const;
  MapLocation* ShowNextLocation(MapLocation* location);
  MapLocation* ShowPreviuosLocation(MapLocation* location);
  void AddLocation(MapLocation* location);
  void RemoveLocation(MapLocation* location);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  MapLocation* CreateLocation(int number, Vec2 position);
  float ScreenY(const SceneObject* point) const;
  bool OnBeginDrag(Vec2 pointer, int64_t pointerId);
  void OnEndDrag(Vec2 pointer);
  void MouseNavigation();
  void TouchNavigation();
  bool touching_ = false;  // the drag in progress is a touch drag
};
