// A start-of-level booster's toggle on the level-start popup, the bag of boosters switched on, and
// turning the bag into the boosters' controllers when the next field is built.
#pragma once

#include <string>
#include <vector>

#include "board/level_profile.hpp"
#include "platform/behaviour.hpp"

class Button;
class SceneObject;
class UIText;

class SUBoosterButton : public Behaviour {
 public:
  // The items switched on, each once, in the order they were switched on.
  static std::vector<std::string>& bag();
  // Creates under `parent` the controller of every item in the bag; items of no known booster are skipped.
  static void Generate(SceneObject* parent);

  std::string boosterItemId;
  Ref<SceneObject> selected;
  Ref<SceneObject> unselected;
  std::vector<Limitation> limitationMask;
  Ref<Button> button;
  // The count on the button's badge; a "+" asks the player to buy more.
  Ref<UIText> counter;

  bool equiped() const { return _equiped; }
  void set_equiped(bool value);
  void OnClick();

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void Refresh();
  bool _equiped = true;
};
