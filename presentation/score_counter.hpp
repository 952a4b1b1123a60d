// The rolling score number of a level.
#pragma once

#include "platform/behaviour.hpp"
#include "platform/ui/ui_text.hpp"

class ScoreCounter : public Behaviour {
 public:
  Ref<UIText> label;
  float target = 0;
  float current = 0;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void Show();
};
