// The field builder: turns the current level profile into slots, walls and chips, makes every chip and
// bomb, and removes the field.
#pragma once

#include <memory>
#include <string>

#include "board/field.hpp"
#include "platform/behaviour.hpp"
#include "platform/math.hpp"

class BlockInterface;
class Chip;
class Jelly;

class FieldAssistant : public Behaviour {
 public:
  static FieldAssistant* main();

  float slotoffset = 0.7f;
  std::shared_ptr<Field> field;

  int width() const { return field ? field->width : 0; }
  int height() const { return field ? field->height : 0; }

  // Shows the loading page, builds the current level's field and starts the session on it.
  void StartLevel();
  // Destroys the current field's slots with everything under them.
  void RemoveField();

  // The start routine that StartLevel runs, and the build routine it waits for.
  Routine StartLevelRoutine();
  Routine LevelBuilding();

  // Build phases, each a routine the build starts and waits for.
  Routine SlotsBuilding();
  Routine BlocksBuilding();
  Routine WallsBuilding();
  Routine JelliesBuilding();
  Routine ChipsBuilding();
  Routine PowerUpsBuilding();

  // The obstacle or the jelly of cell (x, y); none outside the field or where there is no slot.
  BlockInterface* GetBlock(int x, int y) const;
  Jelly* GetJelly(int x, int y) const;
  // Hits the obstacle of cell (x, y); with `radius` also the obstacles beside it that take hits from a
  // neighbour, and the stones beside it. Every match, bomb and booster hits obstacles through here.
  void BlockCrush(int x, int y, bool radius, bool force);
  // Takes a layer off the jelly of cell (x, y), if it has one.
  void JellyCrush(int x, int y);

  // Chip factory. Each puts the new piece into slot (x, y), which must exist; a chip already there loses
  // its holder (it is not destroyed) and the new piece takes its place on screen.
  Chip* GetNewSimpleChip(int x, int y, Vec2 position);  // a random colour in play
  Chip* GetNewSimpleChip(int x, int y, Vec2 position, int id);
  Chip* GetNewStone(int x, int y, Vec2 position);
  Chip* GetSugarChip(int x, int y, Vec2 position);
  // None when the session has no bomb kind of that name.
  Chip* GetNewBomb(int x, int y, const std::string& powerup, Vec2 position, int id);
  // Turns the chip of slot (x, y) into a bomb of its colour (a random colour on an empty slot).
  Chip* AddPowerup(int x, int y, const std::string& powerup);
  // Turns a random ordinary chip of the field into a bomb.
  void AddPowerup(const std::string& powerup);

 protected:
  void Awake() override;

 private:
  // Creates the block (codes 1 to 3), weed (4) or branch (5) of cell (x, y) in its slot.
  void PlaceObstacle(int x, int y, int code);
  Chip* PlacePiece(int x, int y, const std::string& key, const std::string& name, Vec2 position);
  // A random colour among the level's colours, through the session's colour mask.
  int RandomColourInPlay() const;
};

namespace Utils {
// The text of the build step the loading page shows.
std::string& waitingStatus();
}  // namespace Utils
