// The stars of a level button, from the profile's best score of that level.
#pragma once

#include <string>

#include "platform/behaviour.hpp"

class SpriteRenderer;
class UIImage;

class ScoreStarFromMemory : public Behaviour {
 public:
  Ref<UIImage> image;
  Ref<SpriteRenderer> srenderer;
  std::string oneStar;
  std::string twoStar;
  std::string threeStar;
  int level = 0;

  // Strictly above each threshold: a best score equal to one does not earn that star.
  static int HowManyStars(int level);
  int HowManyStars() const { return HowManyStars(level); }
  void Resresh();

 protected:
  void Awake() override;
  void OnEnable() override { Resresh(); }
};
