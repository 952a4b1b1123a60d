// The session controller's authored tables: the bomb kinds, the bombs that groups leave, the bomb mixes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "presentation/content_assistant.hpp"
#include "session/session_assistant.hpp"

struct SessionTables {
  std::vector<SessionAssistant::PowerUps> powerups;
  std::vector<SessionAssistant::Combinations> combinations;
  std::vector<SessionAssistant::Mix> mixes;
};

// Whether the content registry holds a template under `key`.
using TemplateCheck = std::function<bool(const std::string& key)>;

// Every row the game authors, keeping only those whose content exists: a bomb kind needs its template
// (one per colour for a coloured kind), a combination needs its bomb kind, a mix needs both kinds. So
// no table ever names a template that is missing, and rows join as the bombs' templates arrive.
SessionTables SessionTablesFor(const TemplateCheck& hasTemplate);
SessionTables SessionTablesFor(const std::vector<ContentAssistantItem>& items);

// The same, against the templates of the content registry in the scene (awake or not yet, so the
// scene can be assembled in one batch); every table is empty when there is no registry.
std::vector<SessionAssistant::PowerUps> SessionPowerUps();
std::vector<SessionAssistant::Combinations> SessionCombinations();
std::vector<SessionAssistant::Mix> SessionMixes();
