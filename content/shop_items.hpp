// The shop's catalogue of items and its offers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "progress/tamber_store_assistant.hpp"

struct ShopOffer {
  std::string goodId;
  int32_t goodCount = 1;
  int32_t seedsCount = 0;
  std::string icon;  // the offer's picture
};

// Names and descriptions of every item the game counts.
std::vector<ItemInfo> ShopCatalogue();
// What the "Store" page sells, in the order it shows them.
const std::vector<ShopOffer>& ShopOffers();
