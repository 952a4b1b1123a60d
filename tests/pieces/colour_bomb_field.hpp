// A playing field for the colour bombs, ladybirds and rainbow hearts: the piece field with the session's
// registry of bomb kinds, every bomb sound, and a way to fill it and watch what goes.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "content/session_tables.hpp"
#include "pieces/lightning.hpp"
#include "platform/scene_object.hpp"
#include "tests/pieces/piece_field.hpp"
#include "tests/support/test_sounds.hpp"

namespace piece_test {

using At = std::pair<int, int>;
using Cells = std::set<At>;

class ColourBombField : public PieceField {
 protected:
  void SetUp() override {
    PieceField::SetUp();
    test_support::AddTestSounds(AudioAssistant::main(), {"CreateBomb", "BombCrush", "CreateCrossBomb", "CrossBombCrush",
                                                         "CreateColorBomb", "ColorBombCrush", "LadybirdCreate",
                                                         "LadybirdCrush", "RainbowHeartCreate", "RainbowHeartCrush"});
    session->powerups = SessionTablesFor(content->cItems).powerups;
  }

  // A w x h field of resting simple chips coloured (x + 2y) % 6, leaving out `empty` for bombs.
  void Fill(int w, int h, const Cells& empty = {}) {
    Build(std::vector<std::string>(size_t(h), std::string(size_t(w), 'o')));
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        if (!empty.count({x, y})) watched[{x, y}] = Place(std::string("SimpleChip") + ColourOf(x, y), x, y);
    Frames(2);
  }
  static const char* ColourOf(int x, int y) { return Chip::chipTypes()[size_t((x + 2 * y) % 6)]; }

  // A bomb at (x, y) that may go off at once: the session has moved past the event of its birth.
  Chip* Bomb(const std::string& key, int x, int y) {
    Chip* c = Place(key, x, y);
    session->EventCounter();
    return c;
  }

  // Steps frames until `done` holds (at most `seconds`), noting when each watched chip began to go.
  template <class F>
  double RunUntil(F done, double seconds = 10, double dt = kFrame) {
    double t = 0;
    while (t < seconds && !done()) {
      world.Step(dt);
      t += dt;
      for (auto& [cell, chip] : watched)
        if (!destroyedAt.count(cell) && (!chip || chip->destroying)) destroyedAt[cell] = t;
    }
    return t;
  }
  Cells Destroyed() const {
    Cells cells;
    for (const auto& [cell, t] : destroyedAt) cells.insert(cell);
    return cells;
  }
  // The live pieces of kind `type` standing in a slot.
  static int OnField(const std::string& type) {
    int n = 0;
    for (Slot* s : Slot::all().Slots())
      if (Chip* c = s->GetChip(); c && !c->destroying && c->chipType == type) ++n;
    return n;
  }
  static int Lightnings() { return int(World::current().FindObjectsOfType<Lightning>().size()); }

  std::map<At, Ref<Chip>> watched;
  std::map<At, double> destroyedAt;
  Log::Capture log;
};

}  // namespace piece_test
