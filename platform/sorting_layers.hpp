// The one ordered list of sorting layers that scene renderers are drawn by, back to front.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace SortingLayers {

// Back to front. A fresh world starts with "Background", "Default", "Slots", "Chips", "Foreground",
// "Effects", "UI".
const std::vector<std::string>& names();
// Replaces the list; an empty list or one without "Default" gets "Default" appended, so that
// unknown names always have somewhere to go.
void Set(std::vector<std::string> layers);
// Position of the layer in the list; unknown names sort as "Default".
int IndexOf(const std::string& name);
bool Contains(const std::string& name);
// Grows every time the list changes, so that cached indices can tell they are stale.
uint64_t version();

}  // namespace SortingLayers
