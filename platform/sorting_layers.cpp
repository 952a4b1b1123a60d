// The sorting layer list, kept per world.
#include "platform/sorting_layers.hpp"

#include <algorithm>

#include "platform/world.hpp"

namespace {

// Keeps an ordered list of layer names and a change counter in one state object per world. Each
// function here goes through State(), so results follow whichever world is current.
struct SortingLayerState {
  std::vector<std::string> names{"Background", "Default", "Slots", "Chips", "Foreground", "Effects", "UI"};
  uint64_t version = 1;
};

SortingLayerState& State() { return World::current().statics<SortingLayerState>(); }

}  // namespace

namespace SortingLayers {

const std::vector<std::string>& names() { return State().names; }

void Set(std::vector<std::string> layers) {
  if (std::find(layers.begin(), layers.end(), "Default") == layers.end()) layers.emplace_back("Default");
  SortingLayerState& s = State();
  s.names = std::move(layers);
  // Bumped even when the new names equal the old ones.
  s.version++;
}

int IndexOf(const std::string& name) {
  const std::vector<std::string>& list = State().names;
  int fallback = 0;
  // An exact match returns at once, while an unknown name scans to the end: in the starting list
  // "Chips" gives 3 and "Foo" gives 1, the place of "Default".
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == name) return int(i);
    if (list[i] == "Default") fallback = int(i);
  }
  return fallback;
}

bool Contains(const std::string& name) {
  const std::vector<std::string>& list = State().names;
  return std::find(list.begin(), list.end(), name) != list.end();
}

uint64_t version() { return State().version; }

}  // namespace SortingLayers
