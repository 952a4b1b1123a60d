// A star image that fills once its threshold is reached by the running score or the best score.
#pragma once

#include <string>

#include "platform/animation.hpp"
#include "platform/behaviour.hpp"
#include "platform/ui/ui_image.hpp"
#include "presentation/score_bar.hpp"

class ScoreStar : public Behaviour {
 public:
  static constexpr float kCheckInterval = 0.5f;  // seconds of real time

  Ref<UIImage> image;
  Ref<Animation> anim;
  double lastUpdate = 0;
  bool filled = false;
  std::string fullStar;   // sprite
  std::string emptyStar;  // sprite; may be empty
  StarType starType = StarType::First;
  bool fromCurrentScore = true;  // false: the profile's best score of the current level

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
};
