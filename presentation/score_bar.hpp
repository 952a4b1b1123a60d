// The score bar of a level: it rolls towards the score, and awards the stars as it passes each threshold.
#pragma once

#include <string>

#include "platform/animation.hpp"
#include "platform/behaviour.hpp"
#include "platform/notification.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/ui_image.hpp"

enum class StarType { First = 0, Second = 1, Third = 2 };

// The score a star needs on the current level; 0 without one.
int StarThreshold(StarType star);

class ScoreBar : public Behaviour {
 public:
  static Notification<StarType>& onStarGet();
  // Share of the third star's score the bar covers per second of real time.
  static constexpr float kFillRate = 0.3f;

  Ref<Slider> slider;
  float target = 0;
  float current = 0;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
};

// A marker on the bar at a star's threshold.
class ScoreBarNotch : public Behaviour {
 public:
  Ref<RectTransform> rect;
  StarType star = StarType::First;

 protected:
  void Awake() override;
  void OnEnable() override;
};

// A star icon over the bar that plays its win clip when the bar awards its star.
class ScoreBarStar : public Behaviour {
 public:
  bool filled = false;
  StarType starType = StarType::First;
  Ref<Animation> anim;
  Ref<UIImage> image;
  std::string state;  // the player's default clip: the win animation

  void OnStarGet(StarType star);
  void Refresh();

 protected:
  void Awake() override;
  void OnEnable() override;
};
