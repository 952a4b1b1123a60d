// The level map's content templates: the locations with their art and button slots, and the level button.
#pragma once

#include <string>
#include <vector>

#include "presentation/content_assistant.hpp"

// "MeadowLocation", "OrchardLocation", "PondLocation" and "LevelButton".
std::vector<ContentAssistantItem> MapTemplates();
// The location keys in the order the map stacks them, bottom to top.
std::vector<std::string> MapLocationKeys();
