// Level profile defaults, cell access and cloning.
#include "board/level_profile.hpp"

#include <cassert>

namespace {

// Builds the default content of a level's cell layers and gives each cell getter and setter one
// shared path to them. A call such as SetJelly goes through Write, which asks Index for the flat
// position and ValidIndex whether it may be used; reads take the same route through Read. The
// constructor allocates the arrays first and then uses the setters for its generator and sugar
// rows. GetClone passes those same arrays to a second profile, so later cell edits show up in
// both.
template <class T>
LevelProfile::SharedLayer<T> NewLayer(T value) {
  auto layer = std::make_shared<LevelProfile::Layer<T>>();
  layer->fill(value);
  return layer;
}

// Index answers -1 for a cell outside the layers, and this test is what turns that answer into a
// default read or a dropped write.
bool ValidIndex(int i) { return i >= 0 && i < LevelProfile::cellCount; }

// Debug builds stop on a bad index; release builds read a default and drop the write rather than
// touch memory outside the layer.
template <class T>
T Read(const LevelProfile::SharedLayer<T>& layer, int x, int r) {
  const int i = LevelProfile::Index(x, r);
  // The fallback is false or 0, not the layer's initial value: slots start as true, yet a slot
  // read outside the layers gives false.
  return ValidIndex(i) ? (*layer)[static_cast<size_t>(i)] : T{};
}

// The const applies to the pointer, not to the array behind it, so a write reaches every profile
// that shares the layer.
template <class T>
void Write(const LevelProfile::SharedLayer<T>& layer, int x, int r, T value) {
  const int i = LevelProfile::Index(x, r);
  if (ValidIndex(i)) (*layer)[static_cast<size_t>(i)] = value;
}

}  // namespace

LevelProfile::LevelProfile()
    : countOfEachTargetCount(std::make_shared<std::array<int32_t, 6>>()),
      slot(NewLayer(true)),
      gravity(NewLayer<int32_t>(0)),
      generator(NewLayer(false)),
      teleport(NewLayer<int32_t>(0)),
      sugarDrop(NewLayer(false)),
      chip(NewLayer<int32_t>(0)),
      jelly(NewLayer<int32_t>(0)),
      block(NewLayer<int32_t>(0)),
      powerup(NewLayer<int32_t>(0)),
      wallV(NewLayer(false)),
      wallH(NewLayer(false)) {
  countOfEachTargetCount->fill(0);
  // The loop covers all 12 columns rather than the default width of 9, so a profile widened later
  // already has generators along its top row.
  for (int x = 0; x < maxSize; ++x) {
    SetGenerator(x, 0, true);
    SetSugarDrop(x, maxSize - 1, true);
  }
}

int LevelProfile::Index(int x, int r) {
  // Wide arithmetic so that absurd arguments are reported instead of overflowing.
  const long long i = static_cast<long long>(x) + static_cast<long long>(maxSize) * r;
  assert(i >= 0 && i < cellCount && "cell outside the level layers");
  // The range test is repeated because the assert vanishes when NDEBUG is defined; callers then
  // rely on the -1.
  return (i >= 0 && i < cellCount) ? static_cast<int>(i) : -1;
}

bool LevelProfile::GetSlot(int x, int r) const { return Read(slot, x, r); }
void LevelProfile::SetSlot(int x, int r, bool value) { Write(slot, x, r, value); }
int LevelProfile::GetGravity(int x, int r) const { return Read(gravity, x, r); }
// Naming int32_t fixes the template type, so the int argument is converted to the layer's type
// instead of taking part in deduction.
void LevelProfile::SetGravity(int x, int r, int value) { Write<int32_t>(gravity, x, r, value); }
bool LevelProfile::GetGenerator(int x, int r) const { return Read(generator, x, r); }
void LevelProfile::SetGenerator(int x, int r, bool value) { Write(generator, x, r, value); }
int LevelProfile::GetTeleport(int x, int r) const { return Read(teleport, x, r); }
void LevelProfile::SetTeleport(int x, int r, int value) { Write<int32_t>(teleport, x, r, value); }
bool LevelProfile::GetSugarDrop(int x, int r) const { return Read(sugarDrop, x, r); }
void LevelProfile::SetSugarDrop(int x, int r, bool value) { Write(sugarDrop, x, r, value); }
int LevelProfile::GetChip(int x, int r) const { return Read(chip, x, r); }
void LevelProfile::SetChip(int x, int r, int value) { Write<int32_t>(chip, x, r, value); }
int LevelProfile::GetJelly(int x, int r) const { return Read(jelly, x, r); }
void LevelProfile::SetJelly(int x, int r, int value) { Write<int32_t>(jelly, x, r, value); }
int LevelProfile::GetBlock(int x, int r) const { return Read(block, x, r); }
void LevelProfile::SetBlock(int x, int r, int value) { Write<int32_t>(block, x, r, value); }
int LevelProfile::GetPowerup(int x, int r) const { return Read(powerup, x, r); }
void LevelProfile::SetPowerup(int x, int r, int value) { Write<int32_t>(powerup, x, r, value); }
bool LevelProfile::GetWallV(int x, int r) const { return Read(wallV, x, r); }
void LevelProfile::SetWallV(int x, int r, bool value) { Write(wallV, x, r, value); }
bool LevelProfile::GetWallH(int x, int r) const { return Read(wallH, x, r); }
void LevelProfile::SetWallH(int x, int r, bool value) { Write(wallH, x, r, value); }

int LevelProfile::GetTargetCount(int index) const {
  assert(index >= 0 && index < 6 && "colour index outside 0..5");
  if (index < 0 || index >= 6) return 0;
  return (*countOfEachTargetCount)[static_cast<size_t>(index)];
}

void LevelProfile::SetTargetCount(int index, int target) {
  assert(index >= 0 && index < 6 && "colour index outside 0..5");
  // With asserts compiled out, a bad colour index changes nothing, matching the 0 that
  // GetTargetCount gives for it.
  if (index < 0 || index >= 6) return;
  (*countOfEachTargetCount)[static_cast<size_t>(index)] = target;
}

// Scalars are copied one by one, so a new field has to be added here too, or clones keep the
// constructor's default for it.
std::shared_ptr<LevelProfile> LevelProfile::GetClone() const {
  auto clone = std::make_shared<LevelProfile>();
  clone->level = level;
  clone->width = width;
  clone->height = height;
  clone->chipCount = chipCount;
  clone->targetSugarDropsCount = targetSugarDropsCount;
  clone->targetColorCount = targetColorCount;
  clone->firstStarScore = firstStarScore;
  clone->secondStarScore = secondStarScore;
  clone->thirdStarScore = thirdStarScore;
  clone->target = target;
  clone->limitation = limitation;
  clone->duration = duration;
  clone->moveCount = moveCount;
  clone->buttonPortion = buttonPortion;
  // From here on pointers are copied, not contents. The arrays the clone's own constructor made
  // are released as each pointer is replaced.
  clone->countOfEachTargetCount = countOfEachTargetCount;
  clone->slot = slot;
  clone->gravity = gravity;
  clone->generator = generator;
  clone->teleport = teleport;
  clone->sugarDrop = sugarDrop;
  clone->chip = chip;
  clone->jelly = jelly;
  clone->block = block;
  clone->powerup = powerup;
  clone->wallV = wallV;
  clone->wallH = wallH;
  return clone;
}

// These numbers are not the values of Side: 1 means Left here, while Side::Left is 4, so a cast
// cannot replace the switch.
Side LevelProfile::GravitySide(int value) {
  switch (value) {
    case 0: return Side::Bottom;
    case 1: return Side::Left;
    case 2: return Side::Top;
    case 3: return Side::Right;
    default: return Side::Null;
  }
}
