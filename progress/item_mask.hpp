// Shows or hides the children of its object by how many of one item the player owns.
#pragma once

#include <cstdint>
#include <string>

#include "platform/behaviour.hpp"

class ItemMask : public Behaviour {
 public:
  enum class ComparisonOperator { Less = 0, Greater = 1, Equal = 2, EqualLess = 3, EqualGreater = 4 };

  std::string itemID;
  ComparisonOperator mustBe = ComparisonOperator::Less;
  int32_t value = 1;

  void Refresh();
  // The children come and go; the mask's own object stays active so that it keeps listening.
  void SetVisible(bool visible);

 protected:
  void Start() override;
  void OnEnable() override { Refresh(); }
};
