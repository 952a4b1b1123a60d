// The swap animation with its match check and play-back, the instant and silent exchanges, teleports
// and the explosion push.
#include "session/animation_assistant.hpp"

#include <cmath>
#include <string>

#include "board/field_hooks.hpp"
#include "board/level_profile.hpp"
#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "platform/published.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {

// A chip without a holder and a holder without a slot both give null, so callers need a single
// test.
Slot* SlotOf(const Chip* c) {
  SlotForChip* holder = c ? c->parentSlot.get() : nullptr;
  return holder ? holder->slot.get() : nullptr;
}

// Puts `c` into `holder` through its slot, so that the field's grids follow the exchange.
void Hold(SlotForChip* holder, Chip* c) {
  if (holder == nullptr || c == nullptr) return;
  if (Slot* s = holder->slot.get())
    s->SetChip(c);
  else
    holder->SetChip(c);
}

// A chip that has just been put into a holder sits exactly on it, so that it does not start to travel
// back by a rounding error.
void Settle(Chip* c) {
  if (c != nullptr && c->parentSlot) c->sceneObject()->set_localPosition({0, 0});
}

// The sizes of the lines and squares the chip of `holder` belongs to.
int MatchedCount(SlotForChip* holder) {
  // A chip that is in both a line and a square is counted twice. The swap only asks whether the
  // sum is above zero, so this does no harm there.
  if (holder == nullptr) return 0;
  int n = 0;
  if (auto line = holder->MatchAnaliz()) n += line->count;
  if (auto square = holder->MatchSquareAnaliz()) n += square->count;
  return n;
}

// With no profile, or a limitation other than time or moves, nothing can run out. The last move is
// still playable: movesCount 1 passes, 0 does not.
bool LimitSpent(const SessionAssistant& session) {
  const auto& profile = LevelProfile::main();
  if (!profile) return false;
  if (profile->limitation == Limitation::Time) return session.timeLeft <= 0;
  if (profile->limitation == Limitation::Moves) return session.movesCount < 1;
  return false;
}

}  // namespace

AnimationAssistant* AnimationAssistant::main() { return MainOf<AnimationAssistant>(); }

void AnimationAssistant::Awake() {
  Publish(this);
  // The pieces and the board ask through these, since they are built before this controller.
  Chip::swapTwoItem() = [](Chip* a, Chip* b, bool force) {
    if (AnimationAssistant* m = main()) m->SwapTwoItem(a, b, force);
  };
  // The lambdas look the controller up on each call instead of capturing it, so a request made
  // while there is none is simply ignored.
  FieldHooks::current().teleportChip = [](Chip* chip, Slot* target) {
    if (AnimationAssistant* m = main()) m->TeleportChip(chip, target);
  };
}

void AnimationAssistant::SwapTwoItem(Chip* a, Chip* b, bool force) {
  SessionAssistant* session = SessionAssistant::main();
  if (session == nullptr || !session->isPlaying) return;
  StartRoutine(SwapTwoItemRoutine(a, b, force));
}

Routine AnimationAssistant::SwapTwoItemRoutine(Ref<Chip> a, Ref<Chip> b, bool force) {
  SessionAssistant* session = SessionAssistant::main();
  // `swaping` lets one swap animate at a time, and `iteraction` starts false, which refuses swaps
  // until it is set. These early exits come before the counters are touched, so they have nothing
  // to undo.
  if (session == nullptr || !iteraction || swaping || !a || !b || a->destroying || b->destroying) co_return;
  Slot* slotOfA = SlotOf(a.get());
  Slot* slotOfB = SlotOf(b.get());
  if (slotOfA == nullptr || slotOfB == nullptr || slotOfA->block || slotOfB->block) co_return;
  if (!session->CanIAnimate() || LimitSpent(*session)) co_return;

  const bool mix = SessionAssistant::Mix::FindMix(a->chipType, b->chipType) != nullptr;

  // From here on each way out has to lower `animate` once and clear `swaping`, or later swaps stay
  // refused. AbandonSwap does both for the exits where a chip or the session is gone.
  session->animate += 1;
  swaping = true;

  const Vec2 posA = a->parentSlot->sceneObject()->position();
  const Vec2 posB = b->parentSlot->sceneObject()->position();
  // The chips bow out across the line they travel on.
  const Vec2 normal = slotOfA->x == slotOfB->x ? Vec2{1, 0} : Vec2{0, 1};
  float progress = 0;

  while (progress < swapDuration) {
    if (!a || !b) {
      AbandonSwap();
      co_return;
    }
    // Halfway, at 0.1 of 0.2 seconds, the easing gives 0.5 and the sine is about 1, so each chip
    // is midway and 0.2 units off the line, the two on opposite sides. In a mix only `a` travels.
    const float e = EaseInOutQuad(progress / swapDuration);
    const float c = Mathf::Clamp01(e);
    const float bow = std::sin(e * 3.14f) * 0.2f;
    a->sceneObject()->set_position(posA + (posB - posA) * c + normal * bow);
    if (!mix) b->sceneObject()->set_position(posB + (posA - posB) * c - normal * bow);
    progress += Time::deltaTime();
    co_await NextFrame{};
  }
  // The session is looked up afresh, because it may have gone while the routine was suspended.
  session = SessionAssistant::main();
  if (!a || !b || session == nullptr) {
    AbandonSwap();
    co_return;
  }

  // The loop stops once the time is used up, without drawing the final position, so the chips are
  // placed exactly here.
  a->sceneObject()->set_position(posB);
  if (!mix) b->sceneObject()->set_position(posA);
  // MatchSolutions sorts a group's chips by this number to decide where a bomb is born, so both
  // swapped chips are stamped before any match is looked for.
  a->movementID = session->GetMovementID();
  b->movementID = session->GetMovementID();

  if (mix) {
    // `swaping` is released at once, but `animate` stays raised for another 0.3 seconds, and the
    // move is charged only after that. The chips are not used after MixChips, so it does not
    // matter whether they survive it.
    swaping = false;
    session->MixChips(a.get(), b.get());
    co_await WaitForSeconds{0.3f};
    if (SessionAssistant* s = SessionAssistant::main()) {
      s->movesCount -= 1;
      s->animate -= 1;
    }
    co_return;
  }

  // Both holders are remembered before the exchange changes where the chips belong; the play-back
  // needs them to send each chip home.
  Ref<SlotForChip> slotA = a->parentSlot;
  Ref<SlotForChip> slotB = b->parentSlot;
  Hold(slotB.get(), a.get());
  Hold(slotA.get(), b.get());
  Settle(a.get());
  Settle(b.get());
  // The match analysis reads the chips from the slots, so the exchange has to be real before it
  // can be judged.
  const int n = MatchedCount(slotA.get()) + MatchedCount(slotB.get());

  // A kept swap costs a move and raises swapEvent, which IllnessRoutine waits for. A failed one
  // raises only eventCount, so it is free and does not make the weed spread.
  if (n > 0 || force) {
    AudioAssistant::Shot("SwapSuccess");
    session->swapEvent += 1;
    session->movesCount -= 1;
    session->eventCount += 1;
    session->animate -= 1;
    swaping = false;
    co_return;
  }

  AudioAssistant::Shot("SwapFailed");
  // The play-back counts `progress` down from where the forward loop left it, along the same
  // curve. The bow signs are reversed, so each chip returns on the other side of the line.
  while (progress > 0) {
    if (!a || !b) break;
    const float e = EaseInOutQuad(progress / swapDuration);
    const float c = Mathf::Clamp01(e);
    const float bow = std::sin(e * 3.14f) * 0.2f;
    a->sceneObject()->set_position(posA + (posB - posA) * c - normal * bow);
    b->sceneObject()->set_position(posB + (posA - posB) * c + normal * bow);
    progress -= Time::deltaTime();
    co_await NextFrame{};
  }
  session = SessionAssistant::main();
  // A chip that vanished on the way back leaves its partner to go home alone.
  if (a) a->sceneObject()->set_position(posA);
  if (b) b->sceneObject()->set_position(posB);
  if (session != nullptr) {
    if (a) a->movementID = session->GetMovementID();
    if (b) b->movementID = session->GetMovementID();
  }
  // Moving the pictures back is not enough: the holders were truly exchanged for the match check
  // and must be restored too.
  if (b) Hold(slotB.get(), b.get());
  if (a) Hold(slotA.get(), a.get());
  Settle(a.get());
  Settle(b.get());
  if (session != nullptr) {
    session->eventCount += 1;
    session->animate -= 1;
  }
  swaping = false;
}

// Call this only while the swap still has its count in `animate`; a second call would take away a
// count that belongs to another animation.
void AnimationAssistant::AbandonSwap() {
  swaping = false;
  if (SessionAssistant* s = SessionAssistant::main()) s->animate -= 1;
}

// Unlike the routine, this looks for no match, charges no move and leaves `animate` alone. A
// blocked slot on either side refuses the exchange.
void AnimationAssistant::SwapTwoItemNow(Chip* a, Chip* b) {
  if (a == nullptr || b == nullptr || a == b) return;
  Slot* slotOfA = SlotOf(a);
  Slot* slotOfB = SlotOf(b);
  if ((slotOfA && slotOfA->block) || (slotOfB && slotOfB->block)) return;
  if (SessionAssistant* session = SessionAssistant::main()) {
    a->movementID = session->GetMovementID();
    b->movementID = session->GetMovementID();
  }
  Ref<SlotForChip> holderA = a->parentSlot;
  Ref<SlotForChip> holderB = b->parentSlot;
  Hold(holderB.get(), a);
  Hold(holderA.get(), b);
}

// The silent exchange belongs to the session, whose move search uses it; it sits here beside the other
// exchanges.
void SessionAssistant::AnalizSwap(int fromX, int fromY, int toX, int toY) {
  // Slots are found by their object names, and both must hold a chip or nothing changes. No
  // movementID is stamped and no move or event is counted here, since this is a trial and not a
  // player's swap.
  SceneObject* from = SceneObject::Find(Slot::ObjectName(fromX, fromY));
  SceneObject* to = SceneObject::Find(Slot::ObjectName(toX, toY));
  Slot* first = from ? from->GetBehaviour<Slot>() : nullptr;
  Slot* second = to ? to->GetBehaviour<Slot>() : nullptr;
  if (first == nullptr || second == nullptr) return;
  Chip* a = first->GetChip();
  Chip* b = second->GetChip();
  if (a == nullptr || b == nullptr) return;
  second->SetChip(a);
  first->SetChip(b);
}

void AnimationAssistant::TeleportChip(Chip* chip, Slot* target) { StartRoutine(TeleportChipRoutine(chip, target)); }

Routine AnimationAssistant::TeleportChipRoutine(Ref<Chip> chip, Ref<Slot> target) {
  // The target must be empty and have gravity; otherwise the chip stays where it is.
  if (!chip || !target || !chip->parentSlot || chip->destroying || target->GetChip() != nullptr || !target->gravity)
    co_return;
  chip->can_move = false;
  // The target takes the chip before the shrinking starts, so the cell counts as occupied
  // throughout the animation.
  target->SetChip(chip.get());
  Vec2 goal{0, 0};
  // The step is measured along the diagonal: from (1, 1) to (0, 0) is about 1.41, so shrinking at
  // 8 per second takes about 0.18 seconds, and growing back at 12 about 0.12.
  while (chip && chip->sceneObject()->localScale().x > 0) {
    SceneObject* o = chip->sceneObject();
    o->set_localScale(Vec2::MoveTowards(o->localScale(), goal, 8 * Time::deltaTime()));
    co_await NextFrame{};
  }
  if (!chip) co_return;
  // The jump to the new cell happens at zero size, so it is not seen.
  chip->sceneObject()->set_localPosition({0, 0});
  goal = {1, 1};
  while (chip && chip->sceneObject()->localScale().x < 1) {
    SceneObject* o = chip->sceneObject();
    o->set_localScale(Vec2::MoveTowards(o->localScale(), goal, 12 * Time::deltaTime()));
    co_await NextFrame{};
  }
  if (chip) chip->can_move = true;
}

void AnimationAssistant::Explode(Vec2 center, float radius, float force) {
  // Also keeps the division by `radius` below away from zero.
  if (radius <= 0) return;
  for (Chip* c : World::current().FindObjectsOfType<Chip>()) {
    const Vec2 p = c->sceneObject()->position();
    const float d = Vec2::Distance(p, center);
    if (d > radius) continue;
    // The falloff is squared and multiplied by the chip's offset from the centre. With radius 3
    // and force 1, a chip at distance 1 gets 1 * (2/3)² = 0.44 and one at distance 2 gets 2 *
    // (1/3)² = 0.22; at the rim, or exactly at the centre, the push is zero.
    const float k = (radius - d) / radius;
    c->impulse += (p - center) * force * k * k;
  }
}
