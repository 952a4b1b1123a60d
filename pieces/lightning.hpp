// The jagged, crackling line that colour bombs and rainbow hearts draw between two pieces.
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"

class LineRenderer;
class SceneObject;

class Lightning : public Behaviour {
 public:
  // The pieces it joins; the line fades out once either of them is gone.
  Ref<SceneObject> start;
  Ref<SceneObject> end;
  int bend = 2;
  std::vector<Vec2> bendPoint;
  Color color = Color::White();
  std::string sortingLayer = "Effects";
  int sortingOrder = 0;
  Ref<LineRenderer> line;
  float distance = 0;
  float lastTime = -100;
  float frequency = 20;
  bool destroing = false;
  Vec2 a;
  Vec2 b;
  // Multiplies the line's alpha; the fade-out clip drives it.
  float fade = 1;

  // A new line from the template "Lightning", `bend` inner vertices from `from` to `to`.
  static Lightning* CreateLightning(int bend, SceneObject* from, SceneObject* to, Color color);
  // Lets the line fade out where it is and go.
  void Remove();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  Routine FadeOut();
  Ref<LineRenderer> core;
  std::vector<Vec2> points;  // reused every frame
  bool Playing() const;
  void Redraw();
};
