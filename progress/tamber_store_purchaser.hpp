// A buy button for one offer: a price in seeds for a number of one item.
#pragma once

#include <cstdint>
#include <string>

#include "platform/behaviour.hpp"

class Button;
class SceneObject;
class UIText;

class TamberStorePurchaser : public Behaviour {
 public:
  Ref<UIText> price;
  Ref<Button> purchaseButton;
  // Shown in the button's place while it is hidden on the "Store" page, so the offer says why it
  // cannot be bought; may be absent.
  Ref<SceneObject> shortage;
  int32_t seedsCount = 0;
  std::string goodId;
  int32_t goodCount = 1;

  void Purchase();
  void Refresh();

 protected:
  void Start() override;
  void OnEnable() override { Refresh(); }
};
