// Field grids and the colours of the starting chips.
#include "board/field.hpp"

#include <array>
#include <string>

#include "platform/log.hpp"
#include "platform/world.hpp"
#include "session/session_assistant.hpp"

namespace {
constexpr int kStone = 9;
}

Field::Field(int w, int h)
    : width(w),
      height(h),
      slots(w, h, false),
      teleport(w, h, 0),
      generator(w, h, false),
      sugarDrop(w, h, false),
      chips(w, h, 0),
      powerUps(w, h, 0),
      blocks(w, h, 0),
      jellies(w, h, 0),
      wallsH(w, h, false),
      wallsV(w, h, false) {}

void Field::NewRandomChip(int x, int y, bool unmatching) {
  if (chips(x, y) == -1) return;
  auto matchesNeighbour = [&](int code) {
    return code == GetChip(x, y + 1) || code == GetChip(x + 1, y) || code == GetChip(x, y - 1) ||
           code == GetChip(x - 1, y);
  };
  chips(x, y) = Random::Range(1, chipCount + 1);
  if (!unmatching) return;
  for (int draws = 1; matchesNeighbour(chips(x, y)); ++draws) {
    if (draws >= maxRedraws) {
      // A level that surrounds the cell with every colour in play: take any colour that still fits,
      // or give up on this cell rather than hang the build.
      for (int code = 1; code <= chipCount; ++code)
        if (!matchesNeighbour(code)) {
          chips(x, y) = code;
          return;
        }
      Log::Warning("NewRandomChip: every colour matches a neighbour of " + std::to_string(x) + "_" + std::to_string(y) +
                   "; a matching colour is kept");
      return;
    }
    chips(x, y) = Random::Range(1, chipCount + 1);
  }
}

void Field::FirstChipGeneration() {
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) {
      if (!slots(x, y) || (blocks(x, y) > 0 && blocks(x, y) != 5)) chips(x, y) = -1;
      // A branch always covers a chip: a random one unless the level fixed it.
      if (blocks(x, y) == 5 && chips(x, y) == -1) chips(x, y) = 0;
    }
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      if (chips(x, y) == 0) NewRandomChip(x, y, true);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      if (chips(x, y) > 0 && chips(x, y) != kStone) chips(x, y) -= 1;

  // j is never i, so the shuffle is a single cycle: every level colour plays as another chip colour.
  std::array<int, 6> mask{0, 1, 2, 3, 4, 5};
  for (int i = 5; i > 0; --i) std::swap(mask[size_t(i)], mask[size_t(Random::Range(0, i))]);
  if (SessionAssistant* session = SessionAssistant::main()) session->colorMask = mask;

  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) {
      int c = chips(x, y);
      if (c >= 0 && c != kStone && c < int(mask.size())) chips(x, y) = mask[size_t(c)];
    }
}
