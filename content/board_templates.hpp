// The board's content templates: the slot, its wall pieces, the sugar exit and the field background.
#pragma once

#include <vector>

#include "presentation/content_assistant.hpp"

// "SlotEmpty", "Wall", "SugarDrop" and "FieldBackground".
std::vector<ContentAssistantItem> BoardTemplates();
