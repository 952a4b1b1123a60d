// Show the children of an object only on levels of some goals (ModeMask) or some limits (LimitationMask).
#pragma once

#include <vector>

#include "board/level_profile.hpp"
#include "platform/behaviour.hpp"

class ModeMask : public Behaviour {
 public:
  std::vector<FieldTarget> visibleMask;

  bool Contains(FieldTarget target) const;
  void Refresh();

 protected:
  void OnEnable() override { Refresh(); }
};

class LimitationMask : public Behaviour {
 public:
  std::vector<Limitation> visibleMask;

  void Refresh();

 protected:
  void OnEnable() override { Refresh(); }
};
