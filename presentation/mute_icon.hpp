// Shows whether the music is muted.
#pragma once

#include <string>

#include "platform/behaviour.hpp"
#include "platform/ui/ui_image.hpp"

class MuteIcon : public Behaviour {
 public:
  Ref<UIImage> image;
  std::string on;   // sprite while the music plays
  std::string off;  // sprite while it is muted

  void UpdateIcon();

 protected:
  void OnEnable() override { UpdateIcon(); }
};
