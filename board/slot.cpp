// The slot registry, neighbour linking, walls and the chip holder.
#include "board/slot.hpp"

#include <cmath>

#include "board/field_assistant.hpp"
#include "board/slot_gravity.hpp"
#include "board/slot_teleport.hpp"
#include "pieces/chip.hpp"
#include "pieces/score_bubble.hpp"
#include "session/session_assistant.hpp"
#include "platform/log.hpp"
#include "platform/world.hpp"

namespace {
// Keeps the slots of the current world in a registry, links each to its eight neighbours, and
// moves chips between them while the field's chip ids follow. Awake collects a slot's companion
// behaviours, Initialize registers and links the slots, and only then can SetWall take links away.
// Slot forwards chip handling to SlotForChip, which keeps the holder's and the chip's references
// to each other in step.
struct SlotStatics {
  SlotRegistry all;
  Ref<SceneObject> folder;
};
SlotStatics& Statics() { return World::current().statics<SlotStatics>(); }

Field* CurrentField() {
  FieldAssistant* fa = FieldAssistant::main();
  return fa ? fa->field.get() : nullptr;
}
}  // namespace

void SlotRegistry::Add(const std::string& key, Slot* slot) {
  // A key added again keeps its first place in the order; only the slot behind it is replaced.
  if (!index_.count(key)) order_.push_back(key);
  index_[key] = slot;
}

Slot* SlotRegistry::Find(const std::string& key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : it->second.get();
}

void SlotRegistry::Clear() {
  order_.clear();
  index_.clear();
}

// Slots come in the order their keys were first added, and keys whose reference gives null are
// left out.
std::vector<Slot*> SlotRegistry::Slots() const {
  std::vector<Slot*> out;
  out.reserve(order_.size());
  for (const std::string& key : order_)
    if (Slot* s = Find(key)) out.push_back(s);
  return out;
}

SlotRegistry& Slot::all() { return Statics().all; }
Ref<SceneObject>& Slot::folder() { return Statics().folder; }

void Slot::Awake() {
  slotForChip = sceneObject()->GetBehaviour<SlotForChip>();
  slotGravity = sceneObject()->GetBehaviour<SlotGravity>();
  slotTeleport = sceneObject()->GetBehaviour<SlotTeleport>();
}

Slot* Slot::operator[](Side side) const {
  auto it = nearSlot.find(side);
  // A missing entry means linking has not run and is logged; a border or a wall is a stored null
  // and is returned silently.
  if (it == nearSlot.end()) {
    Log::Error("Slot " + key() + " asked for a neighbour before it was linked");
    return nullptr;
  }
  return it->second.get();
}

Slot* Slot::GetSlot(int x, int y) { return all().Find(Key(x, y)); }

Slot* Slot::FindNearSlot(int x, int y, Side side) {
  // A field removed earlier in this frame keeps objects of the same names until the frame ends: skip them.
  const std::string name = ObjectName(x + Utils::SideOffsetX(side), y + Utils::SideOffsetY(side));
  for (SceneObject* o : World::current().objects())
    if (o != nullptr && !o->destroying() && o->name() == name) return o->GetBehaviour<Slot>();
  return nullptr;
}

// Running this again relinks every registered slot and clears its wall marks, so walls have to be
// set afterwards.
void Slot::Initialize() {
  for (Slot* s : World::current().FindObjectsOfType<Slot>())
    if (!all().Contains(s->key())) all().Add(s->key(), s);

  const std::vector<Slot*> slots = all().Slots();
  for (Slot* s : slots) {
    for (Side d : Utils::allSides) s->nearSlot[d] = FindNearSlot(s->x, s->y, d);
    // The stored null lets a look-up with Side::Null end quietly, which GetChipShadow relies on
    // for slots without gravity.
    s->nearSlot[Side::Null] = nullptr;
    for (Side d : Utils::straightSides) s->wallMask[d] = false;
  }
  for (Slot* s : slots) {
    if (SlotGravity* g = s->slotGravity.get()) {
      // A slot whose gravity points to Bottom feeds the slot below, whose falling direction
      // becomes Top, the side its chips come from. If several slots feed the same one, the last in
      // registry order decides.
      if (Slot* fed = (*s)[g->gravityDirection])
        if (fed->slotGravity) fed->slotGravity->fallingDirection = Utils::MirrorSide(g->gravityDirection);
    }
    if (SlotTeleport* t = s->slotTeleport.get()) t->Initialize();
  }
}

void Slot::Cut(Side side) {
  // The neighbour's link back goes first, while this slot's own link can still find it.
  if (Slot* other = nearSlot[side].get()) other->nearSlot[Utils::MirrorSide(side)] = nullptr;
  nearSlot[side] = nullptr;
}

void Slot::SetWall(Side side) {
  wallMask[side] = true;
  for (Side s : Utils::straightSides)
    if (wallMask[s]) Cut(s);
  // A diagonal is cut only when both of its straight parts are walled: walls on Right and Top
  // close TopRight, while one of them alone leaves it open.
  for (Side d : Utils::slantedSides)
    if (wallMask[Utils::SideHorizontal(d)] && wallMask[Utils::SideVertical(d)]) Cut(d);
}

Chip* Slot::GetChip() const { return slotForChip ? slotForChip->GetChip() : nullptr; }

void Slot::SetChip(Chip* c) {
  if (!slotForChip || c == nullptr) return;
  // SlotForChip also records the chip id, but the power-up id is written only here.
  if (Field* f = CurrentField(); f && f->chips.Contains(x, y)) {
    f->chips(x, y) = c->id;
    f->powerUps(x, y) = c->powerId;
  }
  slotForChip->SetChip(c);
}

void Slot::CrushChip() {
  if (!slotForChip) return;
  slotForChip->CrushChip();
}

bool Slot::GetShadow() const { return slotGravity && slotGravity->shadow; }

// Climbs from slot to slot towards where chips come from and reports whether one is found before a
// gap or a slot without gravity. The chip in this slot itself does not count.
bool Slot::GetChipShadow() const {
  // Bounded, so that gravity directions arranged in a circle cannot loop.
  constexpr int kMaxClimb = 40;
  Side d = slotGravity ? slotGravity->fallingDirection : Side::Null;
  const Slot* s = (*this)[d];
  for (int i = 0; i < kMaxClimb; ++i) {
    if (s == nullptr || !s->gravity) return false;
    if (s->GetChip() != nullptr) return true;
    d = s->slotGravity ? s->slotGravity->fallingDirection : Side::Null;
    s = (*s)[d];
  }
  return false;
}

void Slot::SetScore(float s) {
  // The product is taken in single precision, as the scores are authored (10 x 0.35f is 3.5), and
  // halves round to the even neighbour.
  const int points = int(std::nearbyint(float(SessionAssistant::scoreC) * s));
  if (SessionAssistant* session = SessionAssistant::main()) session->score += points;
  ScoreBubble::Bubbling(points, sceneObject());
}

void SlotForChip::Awake() { slot = sceneObject()->GetBehaviour<Slot>(); }

void SlotForChip::SetChip(Chip* c) {
  if (c == nullptr) return;
  // The displaced chip loses its holder reference, unless the same chip is being set again.
  if (Chip* old = chip.get(); old && old != c) old->parentSlot.reset();
  chip = c;
  c->sceneObject()->SetParent(sceneObject(), true);
  Field* f = CurrentField();
  // The old holder is emptied and its field entry set to -1 before parentSlot is overwritten,
  // since that reference is the way to find it.
  if (SlotForChip* previous = c->parentSlot.get(); previous && previous != this) {
    previous->chip.reset();
    if (f && previous->slot && f->chips.Contains(previous->slot->x, previous->slot->y))
      f->chips(previous->slot->x, previous->slot->y) = -1;
  }
  c->parentSlot = this;
  if (f && slot && f->chips.Contains(slot->x, slot->y)) f->chips(slot->x, slot->y) = c->id;
}

void SlotForChip::CrushChip() {
  Chip* c = chip.get();
  if (c == nullptr) return;
  c->DestroyChip();
  // A piece that stays (a bomb in the event of its birth, one that cannot be destroyed) keeps its holder;
  // let go of, it would live on held by nothing.
  if (c->destroying) chip.reset();
}
