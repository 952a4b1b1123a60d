// The picture of the booster selected for the shop, chosen by its shop name.
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.hpp"

class UIImage;

class SelectedBoosterIcon : public Behaviour {
 public:
  Ref<UIImage> image;
  std::vector<std::string> icons;  // sprites, one for each of `names`
  std::vector<std::string> names;

 protected:
  void Awake() override;
  void OnEnable() override;
};
