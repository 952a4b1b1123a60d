// The game camera: frames the field for the screen's orientation and slides in and out with a level.
#pragma once

#include "platform/behaviour.hpp"
#include "platform/math.hpp"

class Camera;

// A camera position: x and y in the plane, z the depth (kept for the record; the scene is flat).
struct CameraPoint {
  float x = 0;
  float y = 0;
  float z = 0;
  constexpr bool operator==(const CameraPoint&) const = default;
};

class GameCamera : public Behaviour {
 public:
  static GameCamera* main();

  // In view units: x and y are multiplied by the view's half width and half height.
  CameraPoint playingPosition{0, -0.034f, -10};
  Ref<Camera> cam;
  bool playing = false;

  static constexpr CameraPoint parkedPosition{0, 10, -10};

  // Half the visible height, in world units, that fits the current field on the current screen.
  float GetTargetSize() const;
  // Where the camera stands while playing, for a view of half height `size`.
  CameraPoint PlayPosition(float size) const;
  void OnScreenResize();

  void ShowField();
  void HideField();
  Routine ShowFieldRoutine();
  Routine HideFieldRoutine();

 protected:
  void Awake() override;

 private:
  // One slide from `start` to `goal`, easing in and out on real time.
  Routine Slide(CameraPoint start, CameraPoint goal);
  void MoveTo(CameraPoint p);
  CameraPoint CurrentPosition() const;
  RoutineHandle showing_;
  RoutineHandle hiding_;
};
