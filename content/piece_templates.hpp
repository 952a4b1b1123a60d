// Content templates of the pieces (simple chips, stone, sugar) and of their effects (crushes, score bubbles).
#pragma once

#include <vector>

#include "presentation/content_assistant.hpp"

// "SimpleChip" + colour name for each colour, "Stone", "Sugar", "ScoreBubble", "StoneCrush" and
// "ChipCrush" + colour name (the leaves a simple chip scatters as it shrinks).
std::vector<ContentAssistantItem> PieceTemplates();
