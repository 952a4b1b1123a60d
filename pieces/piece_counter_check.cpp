// Counting flagged pieces against the session's busy counters.
#include "pieces/piece_counter_check.hpp"

#include <algorithm>
#include <vector>

#include "pieces/chip.hpp"
#include "pieces/chip_type_behaviour.hpp"
#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "session/session_assistant.hpp"

namespace {
// Compares the session's gravity and matching counters with the flags of the live pieces and logs
// when they disagree. Pieces enter the two lists through Register, Ensure attaches one checker to
// the session's object, and its Update runs Check each frame. Lists, checker and last report sit
// in one struct held by the current world. Without M3_DEBUG_CHECKS, Register and Ensure are empty.
struct CounterCheckStatics {
  std::vector<Ref<Chip>> chips;
  std::vector<Ref<ChipTypeBehaviour>> pieces;
  size_t prunedAt = 64;
  Ref<PieceCounterCheck> check;
  // The last mismatch reported, so that a stuck counter is logged once and not every frame.
  int lastGravity = 0, lastGravityCount = 0, lastMatching = 0, lastMatchingCount = 0;
  bool reported = false;
};
CounterCheckStatics& Statics() { return World::current().statics<CounterCheckStatics>(); }

template <class T>
void Prune(std::vector<Ref<T>>& list) {
  std::erase_if(list, [](const Ref<T>& r) { return !r; });
}

template <class T>
void Add(std::vector<Ref<T>>& list, T* item) {
  CounterCheckStatics& s = Statics();
  list.push_back(item);
  // Dead entries are swept only when a list outgrows the limit, which keeps adding cheap. If 40 of
  // 65 entries survive, the next limit is 80; if 20 survive, it is 64. Both lists share this
  // limit.
  if (list.size() > s.prunedAt) {
    Prune(list);
    s.prunedAt = std::max<size_t>(64, list.size() * 2);
  }
}
}  // namespace

#ifdef M3_DEBUG_CHECKS
void PieceCounterCheck::Register(Chip* chip) { Add(Statics().chips, chip); }
void PieceCounterCheck::Register(ChipTypeBehaviour* piece) { Add(Statics().pieces, piece); }

void PieceCounterCheck::Ensure() {
  CounterCheckStatics& s = Statics();
  if (s.check) return;
  SessionAssistant* session = SessionAssistant::main();
  if (session == nullptr) return;
  s.check = session->sceneObject()->AddBehaviour<PieceCounterCheck>();
}
#else
void PieceCounterCheck::Register(Chip*) {}
void PieceCounterCheck::Register(ChipTypeBehaviour*) {}
void PieceCounterCheck::Ensure() {}
#endif

bool PieceCounterCheck::Check() {
  SessionAssistant* session = SessionAssistant::main();
  // With no session there is no counter to contradict, so this counts as agreement.
  if (session == nullptr) return true;
  CounterCheckStatics& s = Statics();
  // The counting lambdas below dereference every entry untested, so the dead ones must go first.
  Prune(s.chips);
  Prune(s.pieces);
  const int gravityCount =
      int(std::count_if(s.chips.begin(), s.chips.end(), [](const Ref<Chip>& c) { return c->gravity(); }));
  const int matchingCount = int(
      std::count_if(s.pieces.begin(), s.pieces.end(), [](const Ref<ChipTypeBehaviour>& p) { return p->matching(); }));
  const bool agree = gravityCount == session->gravity && matchingCount == session->matching;
  if (agree) {
    // Agreement forgets the last report, so the same mismatch is logged again if it comes back.
    s.reported = false;
    return true;
  }
  // All four numbers must match the last report to stay silent: gravity 3 for 2 chips is logged
  // once, and a change to 4 for 2 is logged anew.
  const bool same = s.reported && s.lastGravity == session->gravity && s.lastGravityCount == gravityCount &&
                    s.lastMatching == session->matching && s.lastMatchingCount == matchingCount;
  if (!same) {
    Log::Error("Busy counters out of step: gravity " + std::to_string(session->gravity) + " for " +
               std::to_string(gravityCount) + " travelling chips, matching " + std::to_string(session->matching) +
               " for " + std::to_string(matchingCount) + " matching pieces");
    s.reported = true;
    s.lastGravity = session->gravity;
    s.lastGravityCount = gravityCount;
    s.lastMatching = session->matching;
    s.lastMatchingCount = matchingCount;
  }
  return false;
}

void PieceCounterCheck::Update() { Check(); }
