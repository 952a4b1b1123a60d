// The authored session tables keep only rows whose content exists, and agree with the level files' ids.
#include "content/session_tables.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/power_up_ids.hpp"
#include "content/piece_templates.hpp"
#include "pieces/chip.hpp"
#include "platform/world.hpp"

namespace {

// The whole set is compared, so a kind that was dropped and one that was not expected both fail.
// Several rows with the same name count once.
TEST(SessionTables, NoRowNamesAMissingTemplate) {
  World world;
  const SessionTables tables = SessionTablesFor(PieceTemplates());
  std::set<std::string> kinds;
  for (const auto& row : tables.powerups) kinds.insert(row.name);
  EXPECT_EQ(kinds, (std::set<std::string>{"SimpleBomb", "CrossBomb", "ColorBomb", "UltraColorBomb", "Ladybird",
                                          "RainbowHeart"}))
      << "every bomb kind has its templates";
  // Without a row the loop below would pass having checked nothing, so an empty table stops the
  // test here.
  ASSERT_FALSE(tables.combinations.empty());
  for (const auto& row : tables.combinations) EXPECT_TRUE(kinds.count(row.powerup)) << row.powerup;
  for (const auto& row : tables.mixes)
    EXPECT_TRUE(kinds.count(row.pair.a) && kinds.count(row.pair.b)) << row.pair.a << "+" << row.pair.b;
}

TEST(SessionTables, RowsJoinAsTheirTemplatesArrive) {
  World world;
  // Simple bombs in every colour and the rainbow heart exist; cross bombs only in red.
  std::set<std::string> keys = {"RainbowHeart", "CrossBombRed"};
  // Coloured templates are keyed by name plus colour, as in CrossBombRed. One colour is not enough
  // for a kind, so the cross bomb rows must go, along with the combinations and mixes that name
  // them.
  for (const char* colour : Chip::chipTypes()) keys.insert(std::string("SimpleBomb") + colour);
  const SessionTables tables = SessionTablesFor([&](const std::string& key) { return keys.count(key) != 0; });

  std::set<std::string> kinds;
  for (const auto& row : tables.powerups) {
    kinds.insert(row.name);
    const PowerUpKind* kind = PowerUpIds::Find(row.levelEditorID);
    // This must be an assertion that stops the test, because the next check reads through the
    // pointer.
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(row.name, kind->name) << "the level files place kinds by these numbers";
    // A coloured row needs its contentName joined with each chip colour; a colourless one, like
    // the rainbow heart, needs the bare contentName.
    if (row.color) {
      for (const char* colour : Chip::chipTypes()) EXPECT_TRUE(keys.count(row.contentName + colour)) << row.name;
    } else {
      EXPECT_TRUE(keys.count(row.contentName)) << row.name;
    }
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"SimpleBomb", "RainbowHeart"}));
  ASSERT_FALSE(tables.combinations.empty());
  for (const auto& row : tables.combinations) EXPECT_TRUE(kinds.count(row.powerup)) << row.powerup;
  // Each row is held against the one before it, hence the start at 1. Equal priorities are
  // allowed.
  for (size_t i = 1; i < tables.combinations.size(); ++i)
    EXPECT_LE(tables.combinations[i - 1].priority, tables.combinations[i].priority);
  ASSERT_FALSE(tables.mixes.empty());
  for (const auto& row : tables.mixes) {
    EXPECT_TRUE(kinds.count(row.pair.a) && kinds.count(row.pair.b)) << row.pair.a << "+" << row.pair.b;
    EXPECT_FALSE(row.function.empty());
  }
}

}  // namespace
