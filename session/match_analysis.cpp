// Which line or square group of one colour a holder's chip belongs to.
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "board/side.hpp"
#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "session/session_assistant.hpp"

namespace {

// A chip with this id joins a group of any colour.
constexpr int kWildcard = 10;

// A position without a slot gives null just like an empty slot, so the field's edge and its holes
// end a run without bounds checks.
Chip* ChipAt(int x, int y) {
  Slot* slot = Slot::all().Find(Slot::Key(x, y));
  return slot ? slot->GetChip() : nullptr;
}

bool Accepted(const Chip* c, int colour) {
  return c != nullptr && (c->id == colour || c->id == kWildcard) && c->IsMatcheble();
}

// The same-coloured chips in a straight run from (x, y) toward `side`, nearest first.
std::vector<Chip*> Run(int x, int y, Side side, int colour) {
  std::vector<Chip*> run;
  for (int k = 1;; ++k) {
    Chip* c = ChipAt(x + k * Utils::SideOffsetX(side), y + k * Utils::SideOffsetY(side));
    if (!Accepted(c, colour)) return run;
    run.push_back(c);
  }
}

// The start chip is included, so `count` is one more than `others`. For a wildcard `id` is the
// colour being tried at that moment, and MatchSolutions later compares the chips with it.
SessionAssistant::Solution MakeSolution(Chip* start, const Slot& slot, const std::vector<Chip*>& others) {
  SessionAssistant::Solution s;
  s.chips.reserve(others.size() + 1);
  s.chips.emplace_back(start);
  for (Chip* c : others) s.chips.emplace_back(c);
  s.count = int(s.chips.size());
  s.x = slot.x;
  s.y = slot.y;
  s.id = start->id;
  for (const Ref<Chip>& c : s.chips) s.potential += c->GetPotencial();
  return s;
}

// The best of the candidates; the earliest one stays on a tie.
std::optional<SessionAssistant::Solution> Best(std::vector<SessionAssistant::Solution>& found) {
  if (found.empty()) return std::nullopt;
  size_t best = 0;
  for (size_t i = 1; i < found.size(); ++i)
    if (found[i].potential > found[best].potential) best = i;
  // The winner is moved out, so `found` must not be used afterwards.
  return std::move(found[best]);
}

}  // namespace

std::optional<SessionAssistant::Solution> SlotForChip::MatchAnaliz() {
  Chip* c = chip.get();
  Slot* own = slot.get();
  if (c == nullptr || own == nullptr || !c->IsMatcheble() || c->id < 0) return std::nullopt;

  if (c->id == kWildcard) {
    // The wildcard takes whichever colour makes the best group around it.
    std::vector<SessionAssistant::Solution> found;
    // Each colour is written into the chip itself and the analysis calls itself again. The trial
    // ids 0 to 5 are never the wildcard's, so this goes one level deep. The real id must be put
    // back before returning, since the other holders read it from the field.
    for (int colour = 0; colour < 6; ++colour) {
      c->id = colour;
      if (auto line = MatchAnaliz()) found.push_back(std::move(*line));
      // Squares compete here as well, so a wildcard's square can be reported both by this method
      // and by MatchSquareAnaliz. MatchSolutions accepts only one of them, as they share cells.
      if (auto square = MatchSquareAnaliz()) found.push_back(std::move(*square));
    }
    c->id = kWildcard;
    return Best(found);
  }

  std::vector<Chip*> top = Run(own->x, own->y, Side::Top, c->id);
  std::vector<Chip*> bottom = Run(own->x, own->y, Side::Bottom, c->id);
  std::vector<Chip*> right = Run(own->x, own->y, Side::Right, c->id);
  std::vector<Chip*> left = Run(own->x, own->y, Side::Left, c->id);
  // Two others plus the chip itself make the minimum of three; one on each side is enough.
  const bool h = right.size() + left.size() >= 2;
  const bool v = top.size() + bottom.size() >= 2;
  if (!h && !v) return std::nullopt;

  std::vector<Chip*> others;
  // Only a direction that is long enough adds its chips. With one match on the right, one on the
  // left and one above, the group is the row of three and the chip above is left out.
  if (h) {
    others.insert(others.end(), right.begin(), right.end());
    others.insert(others.end(), left.begin(), left.end());
  }
  if (v) {
    others.insert(others.end(), top.begin(), top.end());
    others.insert(others.end(), bottom.begin(), bottom.end());
  }
  SessionAssistant::Solution s = MakeSolution(c, *own, others);
  s.h = h;
  s.v = v;
  return s;
}

std::optional<SessionAssistant::Solution> SlotForChip::MatchSquareAnaliz() {
  SessionAssistant* session = SessionAssistant::main();
  // Squares are switched off only by a session that says so; without a session they are still
  // looked for.
  if (session != nullptr && !session->squareCombination) return std::nullopt;
  Chip* c = chip.get();
  Slot* own = slot.get();
  if (c == nullptr || own == nullptr || !c->IsMatcheble() || c->id < 0) return std::nullopt;

  if (c->id == kWildcard) {
    std::vector<SessionAssistant::Solution> found;
    for (int colour = 0; colour < 6; ++colour) {
      c->id = colour;
      if (auto square = MatchSquareAnaliz()) found.push_back(std::move(*square));
    }
    c->id = kWildcard;
    return Best(found);
  }

  std::vector<Chip*> collection;
  for (Side d : Utils::straightSides) {
    // The square on this side: the side's cell, the diagonal after it clockwise, and the next straight cell.
    std::vector<Chip*> corner;
    // One missing or differently coloured cell spoils the whole corner, and a partial corner adds
    // nothing.
    for (int step = 0; step < 3; ++step) {
      const Side s = Utils::RotateSide(d, step);
      Chip* near = ChipAt(own->x + Utils::SideOffsetX(s), own->y + Utils::SideOffsetY(s));
      if (!Accepted(near, c->id)) break;
      corner.push_back(near);
    }
    if (corner.size() < 3) continue;
    // Neighbouring squares share a straight cell, which must count once. For a chip in the middle
    // of a long side of a 3 by 2 block, two corners of three cells give five different chips, so
    // the group counts six.
    for (Chip* near : corner)
      if (std::find(collection.begin(), collection.end(), near) == collection.end()) collection.push_back(near);
  }
  if (collection.size() < 3) return std::nullopt;

  SessionAssistant::Solution s = MakeSolution(c, *own, collection);
  s.q = true;
  return s;
}
