// Shop prices: boosters come in threes; a life, extra moves and extra time one at a time.
#include "content/shop_items.hpp"

// Two fixed tables share a short good id such as "spoon": this one gives the item's name and
// description, ShopOffers gives the count, price and picture. Seeds are listed here but have no
// offer, since offers are priced in them. The catalogue is built anew on each call.
std::vector<ItemInfo> ShopCatalogue() {
  return {
      {"Life", "live", "Play one more level right away"},
      {"Spoon", "spoon", "Crushes one chip of your choice"},
      {"Magic finger", "finger", "Turns a chip into a bomb"},
      {"Hand", "hand", "Swaps any two chips"},
      {"Shaker", "shaker", "Shuffles the whole field"},
      {"Bombs", "bombs", "Bombs on the field as the level starts"},
      {"Rainbow hearts", "rainbow", "Rainbow hearts as the limit runs down"},
      {"Ladybirds", "ladybird", "Ladybirds as the limit runs down"},
      {"Extra moves", "move", "Five more moves when they run out"},
      {"Extra time", "time", "Fifteen more seconds when time runs out"},
      {"Seeds", "seed", "The garden's money"},
  };
}

const std::vector<ShopOffer>& ShopOffers() {
  // Built on the first call and kept, so the returned reference stays valid. The numbers are
  // count, then seeds for the lot: three spoons cost 90.
  static const std::vector<ShopOffer> offers = {
      {"live", 1, 60, "icon_heart_life.svg"},     {"spoon", 3, 90, "booster_spoon.svg"},
      {"finger", 3, 120, "booster_finger.svg"},   {"hand", 3, 90, "booster_hand.svg"},
      {"shaker", 3, 60, "booster_shaker.svg"},    {"bombs", 3, 100, "booster_bombs.svg"},
      {"rainbow", 3, 150, "booster_rainbow.svg"}, {"ladybird", 3, 120, "booster_ladybird.svg"},
      {"move", 1, 50, "icon_moves.svg"},          {"time", 1, 50, "icon_time.svg"},
  };
  return offers;
}
