// Slot gravity: straight falls, diagonal slides into the shadow, and the shadow itself.
#include "board/slot_gravity.hpp"

#include <algorithm>
#include <vector>

#include "board/slot.hpp"
#include "board/slot_generator.hpp"
#include "board/slot_teleport.hpp"
#include "pieces/chip.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "session/session_assistant.hpp"

namespace {
// Hands resting chips on from slot to slot and works out which slots lie in shadow.
// GravityReaction, run by Update and by the message, tries the straight fall first and turns to
// the slides only when the slot below is occupied; the slides use the `chip` it has just stored. A
// slide needs a shadowed target, so it depends on the flags Reshading last wrote. Those follow
// blocks, gravity directions and teleports, and stay as they are until Reshading runs again.
bool ChipsMayFall() {
  SessionAssistant* session = SessionAssistant::main();
  return session != nullptr && session->isPlaying && session->CanIGravity();
}
}  // namespace

SlotGravity::SlotGravity() { OnMessage("GravityReaction", &SlotGravity::GravityReaction); }

void SlotGravity::Awake() {
  slot = sceneObject()->GetBehaviour<Slot>();
  slotForChip = sceneObject()->GetBehaviour<SlotForChip>();
}

void SlotGravity::Update() { GravityReaction(); }

void SlotGravity::GravityReaction() {
  if (!ChipsMayFall()) return;
  Slot* own = slot.get();
  chip = slotForChip ? slotForChip->GetChip() : nullptr;
  Chip* c = chip.get();
  if (own == nullptr || c == nullptr || !c->can_move) return;
  // A chip still on its way belongs to this slot already, but it is passed on only once its
  // position equals the slot's exactly.
  if (!(c->sceneObject()->position() == own->sceneObject()->position())) return;
  Slot* below = (*own)[gravityDirection];
  // Without a neighbour below, or with one whose gravity is off, the slides are not tried either.
  if (below == nullptr || !below->gravity) return;
  if (below->GetChip() == nullptr) {
    below->SetChip(c);
    return;
  }
  // The order is drawn anew each time so that neither diagonal is always tried first.
  if (Random::value() <= 0.5f) {
    SlideRight();
    SlideLeft();
  } else {
    SlideLeft();
    SlideRight();
  }
}

// One turn from gravity is the diagonal target, two turns the side neighbour that Slide needs for
// its path.
void SlotGravity::SlideLeft() { Slide(Utils::RotateSide(gravityDirection, 1), Utils::RotateSide(gravityDirection, 2)); }

void SlotGravity::SlideRight() {
  Slide(Utils::RotateSide(gravityDirection, -1), Utils::RotateSide(gravityDirection, -2));
}

void SlotGravity::Slide(Side a, Side b) {
  Slot* own = slot.get();
  Chip* c = chip.get();
  if (own == nullptr || c == nullptr) return;
  Slot* target = (*own)[a];
  if (target == nullptr || !target->gravity) return;
  // A way round the corner: walls cut these links, so a walled-off diagonal is never used.
  Slot* straight = (*own)[gravityDirection];
  Slot* side = (*own)[b];
  // Either order of the two straight steps will do: down then sideways, or sideways then down.
  // Only the links count, so a chip or block standing in the corner slot does not close the way.
  const bool path =
      (straight != nullptr && (*straight)[b] != nullptr) || (side != nullptr && (*side)[gravityDirection] != nullptr);
  if (!path) return;
  // A lit slot, or one with a chip waiting up its chain, is left for the straight fall to fill.
  if (target->GetChip() == nullptr && target->GetShadow() && !target->GetChipShadow()) target->SetChip(c);
}

void SlotGravity::Reshading() {
  World& world = World::current();
  for (SlotGravity* g : world.FindObjectsOfType<SlotGravity>()) g->shadow = true;
  const std::vector<SlotGenerator*> generators = world.FindObjectsOfType<SlotGenerator>();

  auto lit = [](Slot* s) { s->slotGravity->shadow = false; };
  for (SlotGenerator* generator : generators) {
    Slot* start = generator->slot.get();
    if (start == nullptr) continue;
    std::vector<Slot*> visited;
    // Reaching a lit slot ends the walk, because the walk that lit it has already gone on down the
    // same chain.
    for (Slot* s = start; s != nullptr && !s->block && s->slotGravity && s->slotGravity->shadow &&
                          std::find(visited.begin(), visited.end(), s) == visited.end();
         s = (*s)[s->slotGravity->gravityDirection]) {
      lit(s);
      visited.push_back(s);
    }
    // The generator's own slot is lit even if a block in it ended the walk at once.
    if (start->slotGravity) lit(start);
  }

  if (world.FindObjectsOfType<SlotTeleport>().empty()) return;
  // Teleports carry the light on to their targets; lit slots no longer stop the walk.
  for (SlotGenerator* generator : generators) {
    Slot* start = generator->slot.get();
    if (start == nullptr) continue;
    std::vector<Slot*> visited;
    Slot* s = start;
    // The first pass has lit the slots that lead to the teleports, so only `visited` may end this
    // walk; it also stops a teleport that leads back up its own chain from looping forever.
    while (s != nullptr && !s->block && s->slotGravity &&
           std::find(visited.begin(), visited.end(), s) == visited.end()) {
      lit(s);
      visited.push_back(s);
      SlotTeleport* teleport = s->slotTeleport.get();
      s = teleport != nullptr ? teleport->target.get() : (*s)[s->slotGravity->gravityDirection];
    }
    if (start->slotGravity) lit(start);
  }
}
