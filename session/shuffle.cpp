// The shuffle: a field without a move is rearranged, behind a shrink-and-wobble of the whole field,
// until it offers a move and holds no ready group.
#include <cmath>
#include <vector>

#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "platform/math.hpp"
#include "platform/scene_object.hpp"
#include "platform/wait_for.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"
#include "session/animation_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {

constexpr int kMaxRepairs = 100;
constexpr float kShrunk = 0.6f;

bool AnyChipDestroying() {
  for (Chip* c : World::current().FindObjectsOfType<Chip>())
    if (c->destroying) return true;
  return false;
}

bool Movable(const Chip* c) { return c != nullptr && c->chipType != "SugarChip"; }

void SwapNow(Chip* a, Chip* b) {
  if (AnimationAssistant* animation = AnimationAssistant::main()) animation->SwapTwoItemNow(a, b);
}

// The field's wobble: up to 3 degrees about the view axis, a few times a second. The animation runs
// in unscaled time so that it also plays while a page has the game stopped.
float Wobble() { return 3 * float(std::sin(Time::unscaledTime() * 40)); }

void Pose(const Ref<SceneObject>& folder, float scale, float rotation) {
  if (!folder) return;
  folder->set_localScale({scale, scale});
  folder->set_localRotation(rotation);
}

}  // namespace

Routine SessionAssistant::ShuffleRoutine() {
  int seen = 0;
  while (true) {
    co_await Utils::WaitFor([this] { return CanIWait(); }, 1);
    if (seen < eventCount && !targetRoutineIsOver && !reachedTheTarget && !AnyChipDestroying()) {
      seen = eventCount;
      co_await Shuffle(false);
    }
  }
}

Routine SessionAssistant::Shuffle(bool f) {
  std::vector<Move> moves = FindMoves();
  if ((!f && !moves.empty()) || !isPlaying) co_return;
  isPlaying = false;

  std::vector<Ref<Slot>> slots;
  for (Slot* s : Slot::all().Slots()) slots.emplace_back(s);
  const Ref<SceneObject> folder = Slot::folder();
  // Leaving or restarting the level removes the field under a running shuffle; what is left of it
  // is not this level's to repair, lose or hand back to play.
  const bool onField = bool(folder);

  for (float t = 0; t < 1;) {
    t += Time::unscaledDeltaTime() * 3;
    const float e = AnimationAssistant::EaseInOutQuad(t);
    Pose(folder, Mathf::Lerp(1, kShrunk, e), Mathf::Lerp(0, Wobble(), e));
    co_await NextFrame{};
    if (onField && !folder) co_return;
  }

  if (f || moves.empty()) RawShuffle(slots);

  moves = FindMoves();
  std::vector<Solution> solutions = FindSolutions();
  for (int tries = 0; !solutions.empty() || moves.empty(); ++tries) {
    if (tries > kMaxRepairs) {
      ShowLosePopup();
      co_return;
    }
    if (solutions.empty()) {
      RawShuffle(slots);
    } else {
      // Each ready group gets one of its chips exchanged for a chip of another colour from anywhere.
      for (const Solution& s : solutions) {
        Slot* slot = slots[size_t(Random::Range(0, int(slots.size()) - 1))].get();
        Chip* c = slot ? slot->GetChip() : nullptr;
        if (!Movable(c) || c->id == s.id || s.chips.empty()) continue;
        SwapNow(c, s.chips[size_t(Random::Range(0, int(s.chips.size()) - 1))].get());
      }
    }
    moves = FindMoves();
    solutions = FindSolutions();
    if (folder) folder->set_localRotation(Wobble());
    co_await NextFrame{};
    if (onField && !folder) co_return;
  }

  AudioAssistant::Shot("Shuffle");
  for (float t = 0; t < 1;) {
    t += Time::unscaledDeltaTime() * 3;
    const float e = AnimationAssistant::EaseInOutQuad(t);
    Pose(folder, Mathf::Lerp(kShrunk, 1, e), Mathf::Lerp(Wobble(), 0, e));
    co_await NextFrame{};
    if (onField && !folder) co_return;
  }
  Pose(folder, 1, 0);
  isPlaying = true;
}

void SessionAssistant::RawShuffle(const std::vector<Ref<Slot>>& slots) {
  eventCount += 1;
  for (size_t a = 0; a < slots.size(); ++a) {
    const size_t b = size_t(Random::Range(0, int(a) - 1));
    Chip* first = slots[a] ? slots[a]->GetChip() : nullptr;
    Chip* second = slots[b] ? slots[b]->GetChip() : nullptr;
    if (Movable(first) && Movable(second)) SwapNow(first, second);
  }
}
