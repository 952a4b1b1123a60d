// Finding every group on the field, choosing a set that shares no cell, and resolving it: points,
// destruction, obstacle hits and the bombs that large groups leave behind.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board/field.hpp"
#include "board/field_assistant.hpp"
#include "board/jelly.hpp"
#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "platform/log.hpp"
#include "platform/wait_for.hpp"
#include "platform/world.hpp"
#include "session/session_assistant.hpp"

namespace {

constexpr int kWildcard = 10;

Slot* CellOf(const Chip* c) {
  SlotForChip* holder = c ? c->parentSlot.get() : nullptr;
  return holder ? holder->slot.get() : nullptr;
}

void LogTag(const std::string& tag) {
  if (tag == "Tag1") Log::Info("Tag 1 combination...");
  if (tag == "Tag2") Log::Info("Tag 2 combination...");
  if (tag == "Tag3") Log::Info("Tag 3 combination...");
}

}  // namespace

// Each holder reports the groups of its own chip, so a plain row of three appears three times.
// MatchSolutions sorts out such overlaps.
std::vector<SessionAssistant::Solution> SessionAssistant::FindSolutions() {
  std::vector<Solution> solutions;
  for (SlotForChip* holder : World::current().FindObjectsOfType<SlotForChip>()) {
    if (auto line = holder->MatchAnaliz()) solutions.push_back(std::move(*line));
    if (auto square = holder->MatchSquareAnaliz()) solutions.push_back(std::move(*square));
  }
  return solutions;
}

void SessionAssistant::MatchSolutions(std::vector<Solution>& solutions) {
  if (!isPlaying) return;
  // The groups with the highest potential choose their cells first; the stable sort keeps the
  // finding order on a tie.
  std::stable_sort(solutions.begin(), solutions.end(),
                   [](const Solution& a, const Solution& b) { return a.potential > b.potential; });

  FieldAssistant* fields = FieldAssistant::main();
  const int width = fields ? fields->width() : 0;
  const int height = fields ? fields->height() : 0;
  // True marks a cell that holds a chip no accepted group has claimed yet. Without a
  // FieldAssistant the grid is empty and no group is accepted.
  Grid<bool> free(width, height, false);
  for (Slot* slot : Slot::all().Slots())
    if (free.Contains(slot->x, slot->y) && slot->GetChip() != nullptr) free(slot->x, slot->y) = true;

  std::vector<Solution*> accepted;
  for (Solution& s : solutions) {
    const bool allFree = std::all_of(s.chips.begin(), s.chips.end(), [&free](const Ref<Chip>& c) {
      const Slot* cell = CellOf(c.get());
      return cell != nullptr && free.Contains(cell->x, cell->y) && free(cell->x, cell->y);
    });
    // A group that has lost even one cell is dropped whole, not trimmed. Its cells are claimed
    // only after all have passed, so a dropped group blocks nobody.
    if (!allFree) continue;
    for (const Ref<Chip>& c : s.chips) {
      const Slot* cell = CellOf(c.get());
      free(cell->x, cell->y) = false;
    }
    accepted.push_back(&s);
  }

  // Destruction starts only when the choice is complete, so the groups are all judged against the
  // same untouched field.
  for (Solution* s : accepted) {
    eventCount += 1;

    // The whole group's share doubles with each extra chip and is split evenly: three chips get
    // 1/3 each, four get 2/4 and five get 4/5, which makes totals of 1, 2 and 4.
    const float share = float(std::pow(2.0, s->count - 3) / s->count);
    for (const Ref<Chip>& ref : s->chips) {
      Chip* c = ref.get();
      // An earlier group's effects may have removed or changed this chip since the search, so it
      // is checked again.
      if (c == nullptr || (c->id != s->id && c->id != kWildcard)) continue;
      Slot* cell = CellOf(c);
      if (cell == nullptr) continue;
      if (!c->IsMatcheble()) break;
      c->SetScore(share);
      // `cell` was fetched before the chip is destroyed, because the jelly there is still crushed
      // afterwards.
      if (!cell->block && fields != nullptr) fields->BlockCrush(cell->x, cell->y, true, false);
      c->DestroyChip();
      if (Jelly* jelly = cell->GetJelly()) jelly->JellyCrush();
    }

    // The bomb is born where the player's last move landed: at the chip that moved last.
    std::stable_sort(s->chips.begin(), s->chips.end(), [](const Ref<Chip>& a, const Ref<Chip>& b) {
      // Vanished chips count as -1 and sink to the end.
      const int ia = a ? a->movementID : -1;
      const int ib = b ? b->movementID : -1;
      return ia > ib;
    });
    // The first row that yields a bomb ends the search, so the order of `combinations` is its
    // priority.
    for (const Combinations& row : combinations) {
      // A square row looks only at `q` and ignores minCount. For other rows a direction is tested
      // only if the row asks for it, so a row asking for both needs a crossing of two lines.
      const bool matches =
          row.square ? s->q : (!row.horizontal || s->h) && (!row.vertical || s->v) && s->count >= row.minCount;
      if (!matches) continue;
      LogTag(row.tag);
      auto born = std::find_if(s->chips.begin(), s->chips.end(), [](const Ref<Chip>& c) {
        return c && c->chipType == "SimpleChip" && CellOf(c.get()) != nullptr;
      });
      if (born == s->chips.end()) continue;
      Chip* c = born->get();
      const Slot* cell = CellOf(c);
      if (fields != nullptr) fields->GetNewBomb(cell->x, cell->y, row.powerup, c->sceneObject()->position(), s->id);
      break;
    }
  }
}

Routine SessionAssistant::FindingSolutionsRoutine() {
  int seen = 0;
  while (true) {
    // Waiting a frame here is essential: without it the loop would spin forever while the session
    // is not playing.
    if (!isPlaying) {
      co_await NextFrame{};
      continue;
    }
    co_await Utils::WaitFor([this, seen] { return seen < lastMovementId; }, 0.2f);
    // Noted before the search, so a movement made during the wait below still brings another pass.
    seen = lastMovementId;
    std::vector<Solution> solutions = FindSolutions();
    if (!solutions.empty()) {
      MatchSolutions(solutions);
    } else {
      co_await Utils::WaitFor([this] { return CanIMatch(); }, 0.1f);
    }
  }
}
