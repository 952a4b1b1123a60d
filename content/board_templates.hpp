// The board's content templates: the slot, its wall pieces, the sugar exit, the field background and the obstacles.
#pragma once

#include <vector>

#include "presentation/content_assistant.hpp"

// "SlotEmpty", "Wall", "SugarDrop", "FieldBackground"; the obstacles "Block", "Weed", "Branch",
// "SingleLayerJelly" (one layer) and "Jelly" (two), and the bursts they leave: "BlockCrush", "WeedCrush",
// "BranchCrush", "JellyCrush".
std::vector<ContentAssistantItem> BoardTemplates();
