// The bomb kinds, combinations and mixes as authored for this game, filtered by the content present.
#include "content/session_tables.hpp"

#include <set>

#include "board/power_up_ids.hpp"
#include "pieces/chip.hpp"
#include "platform/world.hpp"

namespace {

// Kinds drawn in each colour have one template per colour; the heart and the ultra bomb have none.
bool Coloured(const std::string& kind) { return kind != "RainbowHeart" && kind != "UltraColorBomb"; }

bool HasTemplates(const SessionAssistant::PowerUps& row, const TemplateCheck& hasTemplate) {
  if (!row.color) return hasTemplate(row.contentName);
  for (const char* colour : Chip::chipTypes())
    if (!hasTemplate(row.contentName + colour)) return false;
  return true;
}

std::vector<SessionAssistant::Combinations> AuthoredCombinations() {
  // Shapes with both a row and a column arm come first, so an L or T of five (an area bomb) is not taken
  // for a line; a line of four leaves a cross bomb.
  // `horizontal` false means "not required", so the line rows also catch groups with both arms.
  return {
      {0, "UltraColorBomb", true, true, false, 7, ""}, {1, "RainbowHeart", true, true, false, 6, ""},
      {2, "SimpleBomb", true, true, false, 5, ""},     {3, "ColorBomb", true, false, false, 5, ""},
      {4, "ColorBomb", false, true, false, 5, ""},     {5, "CrossBomb", true, false, false, 4, ""},
      {6, "CrossBomb", false, true, false, 4, ""},     {7, "Ladybird", false, false, true, 4, ""},
  };
}

std::vector<SessionAssistant::Mix> AuthoredMixes() {
  // The stronger kind of each pair is the target that performs the effect.
  return {
      {{"UltraColorBomb", "UltraColorBomb"}, "UltraColorMix"},
      {{"UltraColorBomb", "ColorBomb"}, "UltraColorMix"},
      {{"UltraColorBomb", "RainbowHeart"}, "UltraColorMix"},
      {{"UltraColorBomb", "Ladybird"}, "UltraColorMix"},
      {{"UltraColorBomb", "CrossBomb"}, "UltraColorMix"},
      {{"UltraColorBomb", "SimpleBomb"}, "UltraColorMix"},
      {{"ColorBomb", "ColorBomb"}, "ColorMix"},
      {{"ColorBomb", "RainbowHeart"}, "ColorMix"},
      {{"ColorBomb", "Ladybird"}, "ColorMix"},
      {{"ColorBomb", "CrossBomb"}, "ColorMix"},
      {{"ColorBomb", "SimpleBomb"}, "ColorMix"},
      {{"RainbowHeart", "RainbowHeart"}, "RainbowMix"},
      {{"RainbowHeart", "Ladybird"}, "RainbowMix"},
      {{"RainbowHeart", "CrossBomb"}, "RainbowMix"},
      {{"RainbowHeart", "SimpleBomb"}, "RainbowMix"},
      {{"Ladybird", "Ladybird"}, "LadybirdsMix"},
      {{"Ladybird", "CrossBomb"}, "LadybirdsMix"},
      {{"Ladybird", "SimpleBomb"}, "LadybirdsMix"},
      {{"CrossBomb", "CrossBomb"}, "CrossMix"},
      {{"CrossBomb", "SimpleBomb"}, "CrossSimpleMix"},
      {{"SimpleBomb", "SimpleBomb"}, "SimpleMix"},
  };
}

}  // namespace

SessionTables SessionTablesFor(const TemplateCheck& hasTemplate) {
  SessionTables tables;
  std::set<std::string> kinds;
  // The kinds and their editor numbers come from the one table the level checker reads too.
  for (const PowerUpKind& kind : PowerUpIds::all) {
    SessionAssistant::PowerUps row{kind.name, kind.name, Coloured(kind.name), kind.levelEditorID, kind.levelEditorName};
    if (!HasTemplates(row, hasTemplate)) continue;
    kinds.insert(row.name);
    tables.powerups.push_back(std::move(row));
  }
  for (SessionAssistant::Combinations& row : AuthoredCombinations())
    if (kinds.count(row.powerup) != 0) tables.combinations.push_back(std::move(row));
  for (SessionAssistant::Mix& row : AuthoredMixes())
    if (kinds.count(row.pair.a) != 0 && kinds.count(row.pair.b) != 0) tables.mixes.push_back(std::move(row));
  return tables;
}

SessionTables SessionTablesFor(const std::vector<ContentAssistantItem>& items) {
  std::set<std::string> keys;
  for (const ContentAssistantItem& item : items) keys.insert(item.name);
  return SessionTablesFor([&keys](const std::string& key) { return keys.count(key) != 0; });
}

namespace {
SessionTables SceneTables() {
  const auto registries = World::current().FindObjectsOfType<ContentAssistant>(true);
  if (registries.empty()) return {};
  return SessionTablesFor(registries.front()->cItems);
}
}  // namespace

std::vector<SessionAssistant::PowerUps> SessionPowerUps() { return SceneTables().powerups; }
std::vector<SessionAssistant::Combinations> SessionCombinations() { return SceneTables().combinations; }
std::vector<SessionAssistant::Mix> SessionMixes() { return SceneTables().mixes; }
