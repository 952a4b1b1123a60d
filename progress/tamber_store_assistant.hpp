// The item shop: buys items for seeds and holds the catalogue of item names and descriptions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/behaviour.hpp"

struct ItemInfo {
  std::string name;
  std::string id;  // the inventory key
  std::string description;
};

class TamberStoreAssistant : public Behaviour {
 public:
  static TamberStoreAssistant* main();

  std::vector<ItemInfo> items;
  // Why the last purchase was refused, for the "Store" page to say; empty after one goes through.
  std::string notice;

  const ItemInfo* GetItemByID(const std::string& id) const;
  // Refused, with the "Store" page shown and nothing changed, when the seeds do not suffice.
  void Purchase(int32_t seedsCount, const std::string& goodId, int32_t goodCount);

 protected:
  void Awake() override;
};
