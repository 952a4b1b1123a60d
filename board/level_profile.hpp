// The definition of one level: size, colours, goal, limit, star scores and the cell layers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "board/side.hpp"

enum class FieldTarget : int32_t {
  None = 0,  // reach the score
  Jelly = 1,
  Block = 2,
  Color = 3,
  SugarDrop = 4,
};

enum class Limitation : int32_t {
  Moves = 0,
  Time = 1,
};

// Cell layers are flat arrays of maxSize x maxSize entries; the cell of column x and row r (row 0 at the
// top, as the level is drawn) is at x + maxSize * r. Layers are held by shared pointer because a clone
// shares them with its original: editing a clone's cell edits the original too. A plain copy shares
// them the same way; only the constructor makes fresh layers.
class LevelProfile {
 public:
  static constexpr int32_t maxSize = 12;
  static constexpr int32_t cellCount = maxSize * maxSize;

  // The profile of the level being chosen or played (kept in the world; defined with Level).
  static std::shared_ptr<LevelProfile>& main();

  // The direction a `gravity` value sends chips: 0 down, 1 left, 2 up, 3 right; Null for any other
  // value, which leaves a slot's own direction.
  static Side GravitySide(int value);

  template <class T>
  using Layer = std::array<T, cellCount>;
  template <class T>
  using SharedLayer = std::shared_ptr<Layer<T>>;

  int32_t levelID = 0;  // authored, read by nothing
  int32_t level = 0;    // the level number, from the level's place in the pack
  int32_t width = 9;
  int32_t height = 9;
  int32_t chipCount = 6;
  int32_t targetColorCount = 30;  // authored, read by nothing
  int32_t targetSugarDropsCount = 0;
  int32_t firstStarScore = 100;
  int32_t secondStarScore = 200;
  int32_t thirdStarScore = 300;
  float buttonPortion = 0.0f;  // share of generated chips that are stones
  FieldTarget target = FieldTarget::None;
  Limitation limitation = Limitation::Moves;
  int32_t moveCount = 30;
  int32_t duration = 100;  // seconds
  std::shared_ptr<std::array<int32_t, 6>> countOfEachTargetCount;
  SharedLayer<bool> slot;
  SharedLayer<int32_t> gravity;  // 0 down, 1 left, 2 up, 3 right
  SharedLayer<bool> generator;
  SharedLayer<int32_t> teleport;  // 0 none, else 1 + the flat index of the target cell
  SharedLayer<bool> sugarDrop;
  SharedLayer<int32_t> chip;     // negative none, 0 random, 1..6 level colour + 1, 9 stone
  SharedLayer<int32_t> jelly;    // 0 none, 1 single layer, 2 or more multi-layer
  SharedLayer<int32_t> block;    // 1..3 block layers, 4 weed, 5 branch
  SharedLayer<int32_t> powerup;  // levelEditorID of a starting bomb, 0 none
  SharedLayer<bool> wallV;       // wall on the right side of the cell
  SharedLayer<bool> wallH;       // wall on the bottom side of the cell

  // A 9 x 9 field of six colours, every cell a slot, generators along row 0 and sugar exits along row 11.
  LevelProfile();

  // x + maxSize * r must lie in 0..cellCount-1; anything else is the caller's fault.
  static int Index(int x, int r);

  bool GetSlot(int x, int r) const;
  void SetSlot(int x, int r, bool value);
  int GetGravity(int x, int r) const;
  void SetGravity(int x, int r, int value);
  bool GetGenerator(int x, int r) const;
  void SetGenerator(int x, int r, bool value);
  int GetTeleport(int x, int r) const;
  void SetTeleport(int x, int r, int value);
  bool GetSugarDrop(int x, int r) const;
  void SetSugarDrop(int x, int r, bool value);
  int GetChip(int x, int r) const;
  void SetChip(int x, int r, int value);
  int GetJelly(int x, int r) const;
  void SetJelly(int x, int r, int value);
  int GetBlock(int x, int r) const;
  void SetBlock(int x, int r, int value);
  int GetPowerup(int x, int r) const;
  void SetPowerup(int x, int r, int value);
  bool GetWallV(int x, int r) const;
  void SetWallV(int x, int r, bool value);
  bool GetWallH(int x, int r) const;
  void SetWallH(int x, int r, bool value);

  // Chips of level colour `index` (0..5) to collect on a Color level.
  int GetTargetCount(int index) const;
  void SetTargetCount(int index, int target);

  // Copies the scalars (not levelID) and shares every array with this profile.
  std::shared_ptr<LevelProfile> GetClone() const;
};
