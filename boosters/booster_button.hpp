// A booster's button on the level display: opens the booster's page or sends its message, or opens the
// shop when none is left; shows how many the player owns.
#pragma once

#include <string>
#include <vector>

#include "board/level_profile.hpp"
#include "platform/behaviour.hpp"

class Button;
class UIText;
class SceneObject;

enum class BoosterButtonType { Page = 0, Message = 1 };

class BoosterButton : public Behaviour {
 public:
  // The item of the booster last clicked; the shop shows it as its selection.
  static std::string& boosterSelectedId();
  // Shows the current counts on every booster button.
  static void RefreshAll();

  std::string boosterItemId;
  BoosterButtonType type = BoosterButtonType::Page;
  std::string value;
  std::vector<Limitation> limitationMask;
  Ref<Button> button;
  // The count on the button's badge, and the badge itself; a "+" asks the player to buy more.
  Ref<UIText> counter;

  void OnClick();
  void Refresh();

 protected:
  void Awake() override;
  void OnEnable() override { Refresh(); }
};
