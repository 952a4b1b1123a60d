// A button that offers a rewarded video: usable only while its video is ready to show.
#pragma once

#include <functional>

#include "platform/behaviour.hpp"

class VideoButton : public Behaviour {
 public:
  std::function<bool()> ready;

 protected:
  void Update() override;
};
