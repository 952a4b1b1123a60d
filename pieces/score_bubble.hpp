// The floating number that shows the points a piece or a slot has just earned.
#pragma once

#include <array>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"

class Animation;
class SceneObject;
class TextMesh;

class ScoreBubble : public Behaviour {
 public:
  Ref<TextMesh> text;
  Ref<Animation> animationc;
  int colorID = -1;
  int score = 0;

  // Lighter than the pieces' own colours, so that the number reads over the chips.
  static const std::array<Color, 6>& colors();

  // A new bubble from the template "ScoreBubble" at `trans`'s world position, in the colour of `id`.
  static void Bubbling(int score, SceneObject* trans, int id);
  // The same in white.
  static void Bubbling(int score, SceneObject* trans);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
};
