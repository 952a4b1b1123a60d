// A text that shows how many of one item the player owns, refreshed after every change of a count.
#pragma once

#include <string>

#include "platform/behaviour.hpp"
#include "platform/notification.hpp"

class UIText;

class ItemCounter : public Behaviour {
 public:
  // Every counter, mask and buy button listens; whoever changes an inventory count fires it.
  static Notification<>& refresh();
  static void RefreshAll() { refresh().Fire(); }

  Ref<UIText> label;
  std::string itemID;

  void Refresh();

 protected:
  void Awake() override;
  void OnEnable() override { Refresh(); }
};
