// Chip motion (falling and the spring after a push), match and danger queries, and the start of destruction.
#include "pieces/chip.hpp"

#include <algorithm>
#include <cmath>

#include "board/jelly.hpp"
#include "board/level_profile.hpp"
#include "board/slot.hpp"
#include "board/slot_gravity.hpp"
#include "pieces/chip_type_behaviour.hpp"
#include "pieces/piece_counter_check.hpp"
#include "pieces/score_bubble.hpp"
#include "platform/animation.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {
// Moves a chip towards the holder it is assigned to, and answers whether it can match and what
// destroying it would be worth. Each frame Update runs the spring while an impulse is left and the
// fall otherwise; a chip without a holder destroys itself. set_gravity mirrors a chip's motion
// into the session's gravity counter, which IsMatcheble reads as a field at rest when it is zero.
// DestroyChip and HideChip share the destroying flag, so whichever comes first shuts the other
// out. The swap callbacks are kept in the statics of the current World.
struct ChipSwapStatics {
  Chip::SwapAction swap;
  Chip::SwapTwoItemAction swapTwoItem;
};

bool InShadow(const Slot* s) { return s->slotGravity && s->slotGravity->shadow; }

Slot* SlotOf(const Chip* c) {
  SlotForChip* holder = c->parentSlot.get();
  return holder ? holder->slot.get() : nullptr;
}

int NeighbourBlocks(const Slot* s) {
  int n = 0;
  for (Side side : Utils::straightSides)
    if (Slot* near = (*s)[side]; near && near->block) ++n;
  return n;
}

Side FallingDirection(const Slot* s) { return s->slotGravity ? s->slotGravity->fallingDirection : Side::Null; }
Side GravityDirection(const Slot* s) { return s->slotGravity ? s->slotGravity->gravityDirection : Side::Null; }

// Gravity chains may loop; no walk needs more steps than the field has slots.
size_t WalkLimit() { return Slot::all().size() + 1; }

// The first walk counts sugar chips below this one along the falling direction and stops at the
// first empty slot. The second follows gravity from the start to see whether the path reaches a
// sugar drop slot. Two sugar chips on a path with such a slot give 10 * 2 + 100 = 120; with no
// sugar chip the result is 0, drop slot or not.
int SugarDropPotencial(const Chip* c) {
  if (c->chipType == "SugarChip") return 0;
  Slot* start = SlotOf(c);
  if (start == nullptr) return 0;
  int sugar = 0;
  Slot* s = start;
  for (size_t steps = 0; steps < WalkLimit(); ++steps) {
    Slot* next = (*s)[FallingDirection(s)];
    if (next == nullptr) break;
    Chip* held = next->GetChip();
    if (held == nullptr) break;
    if (held->chipType == "SugarChip") ++sugar;
    s = next;
  }
  if (sugar == 0) return 0;
  int gain = 10 * sugar;
  s = start;
  for (size_t steps = 0; s != nullptr && steps < WalkLimit(); ++steps) {
    if (s->sugarDropSlot) {
      gain += 100;
      break;
    }
    s = (*s)[GravityDirection(s)];
  }
  return gain;
}
}  // namespace

Chip::Chip() {
  OnMessage("OnHit", &Chip::OnHit);
  PieceCounterCheck::Register(this);
}

const std::array<const char*, 6>& Chip::chipTypes() {
  static const std::array<const char*, 6> names{"Red", "Green", "Blue", "Yellow", "Purple", "Orange"};
  return names;
}

const std::array<Color, 6>& Chip::colors() {
  static const std::array<Color, 6> table{Color{0.75f, 0.3f, 0.3f, 1},  Color{0.3f, 0.75f, 0.3f, 1},
                                          Color{0.3f, 0.5f, 0.75f, 1},  Color{0.75f, 0.75f, 0.3f, 1},
                                          Color{0.75f, 0.3f, 0.75f, 1}, Color{0.75f, 0.6f, 0.3f, 1}};
  return table;
}

// Returns a reference, so callers install the callback by assigning through it.
Chip::SwapAction& Chip::swapAction() { return World::current().statics<ChipSwapStatics>().swap; }
Chip::SwapTwoItemAction& Chip::swapTwoItem() { return World::current().statics<ChipSwapStatics>().swapTwoItem; }

// A new chip counts as moving until its first landing, even if it is created right on its slot.
void Chip::Awake() {
  velocity = 1;
  anim = sceneObject()->GetBehaviour<Animation>();
  move = true;
  set_gravity(true);
  PieceCounterCheck::Ensure();
}

// Gives back the chip's share of the session counter; a chip that went away in mid-fall would
// otherwise keep the field from ever counting as at rest.
void Chip::OnDisable() { set_gravity(false); }

void Chip::set_gravity(bool value) {
  // Lets callers repeat a value freely: a chip adds at most one to the counter, and takes off only
  // what it added.
  if (value == mGravity) return;
  mGravity = value;
  if (SessionAssistant* session = SessionAssistant::main()) session->gravity += value ? 1 : -1;
}

void Chip::PlaceAt(Vec2 p, SlotForChip* holder) {
  SceneObject* o = sceneObject();
  SceneObject* h = holder->sceneObject();
  // On the holder exactly, a zero local position is written instead of a world one, so no rounding
  // is left over. FallingMotion and IsMatcheble compare the two positions for equality and would
  // miss a chip that is off by a hair.
  if (p == h->position() && o->parent() == h) {
    o->set_localPosition({0, 0});
  } else {
    o->set_position(p);
  }
}

void Chip::Update() {
  SlotForChip* holder = parentSlot.get();
  if (holder == nullptr) {
    if (!destroying) DestroyChip();
    return;
  }
  SessionAssistant* session = SessionAssistant::main();
  if (session == nullptr || !session->isPlaying) return;
  if (impulse != Vec2{}) {
    SpringMotion(holder);
  } else {
    FallingMotion(holder);
  }
}

void Chip::SpringMotion(SlotForChip* holder) {
  const float dt = Time::deltaTime();
  // A z of -1 means that no rest point is recorded yet. The first frame of a push stores the
  // holder's position, and the motion swings around that point until it ends and sets z back to
  // -1.
  if (impulsParent.z == -1) {
    if (!move) set_gravity(true);
    move = true;
    const Vec2 h = holder->sceneObject()->position();
    impulsParent = {h.x, h.y, 0};
  }
  const Vec2 rest = impulsParent.xy();
  // Caps the speed at 6; 36 is its square, which saves a root.
  if (impulse.sqrMagnitude() > 36) impulse = impulse.normalized() * 6;
  Vec2 position = sceneObject()->position();
  position += impulse * dt;
  position += (rest - position) * dt;
  impulse -= impulse * dt;
  impulse -= (position - rest) * 3;  // the pull is deliberately not scaled by the frame time
  impulse *= 1 - 6 * dt;
  // Both tests are needed: a chip passing the rest point is near but fast, and one at the turn of
  // its swing is slow but far.
  if (Vec2::Distance(position, rest) < 2 * dt && impulse.magnitude() < 2) {
    impulse = {};
    position = rest;
    impulsParent.z = -1;
    PlaceAt(position, holder);
    // Only a chip that was counted as moving reports a hit and gives up its share of the counter.
    if (move) {
      sceneObject()->SendMessage("OnHit", {}, false);
      set_gravity(false);
    }
    move = false;
    return;
  }
  sceneObject()->set_position(position);
}

void Chip::FallingMotion(SlotForChip* holder) {
  SessionAssistant* session = SessionAssistant::main();
  // While matches are being worked out, chips already on the move finish their fall but resting
  // ones do not start.
  if (destroying || !session->CanIGravity() || !can_move || (session->matching > 0 && !move)) return;
  const float dt = Time::deltaTime();
  moveVector = {};
  Vec2 position = sceneObject()->position();
  zVector = holder->sceneObject()->position();
  if (position != zVector) {
    if (!move) {
      move = true;
      set_gravity(true);
      // A chip set off from rest starts at 3, since landing has left its velocity at 0.
      velocity = 3;
    }
    velocity = std::min(velocity + acceleration * dt, velocityLimit);
    lastPosition = position;
    // An axis closer than this frame's step is snapped to the target; without it the chip would
    // overshoot and jitter around the slot. At velocity 6 and 1/60 s the reach is 0.1.
    if (std::fabs(position.x - zVector.x) < velocity * dt) position.x = zVector.x;
    if (std::fabs(position.y - zVector.y) < velocity * dt) position.y = zVector.y;
    if (position == zVector) {
      // The chip is put in place before the message, so that handlers find it at its slot when
      // they decide whether to pass it on.
      PlaceAt(position, holder);
      holder->sceneObject()->SendMessage("GravityReaction", {}, true);
      // The holder may have passed the chip on; then the snap is undone and the fall goes on.
      holder = parentSlot.get();
      if (holder == nullptr) return;
      zVector = holder->sceneObject()->position();
      if (sceneObject()->position() != zVector) position = lastPosition;
    }
    if (position.x < zVector.x) moveVector.x = 10;
    if (position.x > zVector.x) moveVector.x = -10;
    if (position.y < zVector.y) moveVector.y = 10;
    if (position.y > zVector.y) moveVector.y = -10;
    // The tens above only give a direction: a diagonal (10, -10) becomes (0.71, -0.71) times the
    // velocity, as fast as a straight fall.
    moveVector = moveVector.normalized() * velocity;
    position += moveVector * dt;
    PlaceAt(position, holder);
  } else if (move) {
    // Landing is settled on the frame after the chip reaches its slot, when the positions are
    // already equal. Zeroing the velocity matters to IsMatcheble, which refuses a chip with any
    // left.
    velocity = 0;
    move = false;
    movementID = session->GetMovementID();
    sceneObject()->SendMessage("OnHit", {}, false);
    set_gravity(false);
  }
}

void Chip::DestroyChip() {
  if (!destroyable || destroying) return;
  // A block on the slot takes the hit in place of the chip. The destroying flag is still unset
  // here, so the chip can be destroyed by a later call.
  if (Slot* slot = SlotOf(this); slot && slot->block) {
    slot->block->BlockCrush(false);
    return;
  }
  destroying = true;
  sceneObject()->SendMessage("DestroyChipFunction", {}, false);
}

bool Chip::IsMatcheble() const {
  if (id < 0 || destroying) return false;
  SessionAssistant* session = SessionAssistant::main();
  // With nothing moving anywhere the checks below are skipped. While something still falls, the
  // chip must itself be settled on its slot and have no neighbour that could disturb it.
  if (session == nullptr || session->gravity == 0) return true;
  SlotForChip* holder = parentSlot.get();
  if (holder == nullptr) return false;
  if (move || sceneObject()->position() != holder->sceneObject()->position() || velocity != 0 ||
      chipType == "SugarChip")
    return false;
  if (const Slot* slot = holder->slot.get()) {
    for (Side side : Utils::straightSides) {
      const Slot* near = (*slot)[side];
      // Something may still fall into or through an open, reachable, empty neighbour.
      if (near && near->gravity && !InShadow(near) && near->GetChip() == nullptr) return false;
    }
  }
  return true;
}

int Chip::GetPotencial(int i) {
  switch (i) {
    case 0:
      return 1;
    case 1:
      return 7;
    case 2:
      return 12;
    case 3:
      return 12;
    case 4:
      return 30;
    default:
      return 0;
  }
}

// Sums the worth of every chip that would go with this one, weighed by the level's target. The sum
// starts at 1, so no move scores zero. With no target, a plain chip beside two blocks gives 1 + 1
// + 10 * 2 = 22.
int Chip::GetPotencial() {
  std::vector<Chip*> stack;
  const std::vector<Chip*> list = GetDangeredChips(stack);
  const std::shared_ptr<LevelProfile>& profile = LevelProfile::main();
  const FieldTarget target = profile ? profile->target : FieldTarget::None;
  SessionAssistant* session = SessionAssistant::main();
  int potential = 1;
  switch (target) {
    case FieldTarget::None:
      for (Chip* c : list) {
        potential += GetPotencial(c->powerId);
        if (Slot* s = SlotOf(c)) potential += 10 * NeighbourBlocks(s);
      }
      break;
    case FieldTarget::Jelly:
      for (Chip* c : list) {
        if (Slot* s = SlotOf(c)) potential += Jelly::GetPotention(s) + 5 * NeighbourBlocks(s);
      }
      break;
    case FieldTarget::Block:
      for (Chip* c : list)
        if (Slot* s = SlotOf(c)) potential += 10 * NeighbourBlocks(s);
      break;
    case FieldTarget::Color:
      // Only colours that still have something left to collect add to the worth.
      for (Chip* c : list)
        if (session && c->id >= 0 && c->id < 6 && session->countOfEachTargetCount[size_t(c->id)] >= 1) potential += 10;
      break;
    case FieldTarget::SugarDrop:
      for (Chip* c : list) potential += SugarDropPotencial(c);
      break;
    default:
      return 1;
  }
  return potential;
}

// The stack is both the result and the list of chips already visited, so a chip on it is not
// entered twice when powers set each other off. A plain chip adds itself; powers 1 to 5 leave it
// to their own behaviour, and other values add nothing.
std::vector<Chip*>& Chip::GetDangeredChips(std::vector<Chip*>& stack) {
  if (std::find(stack.begin(), stack.end(), this) != stack.end()) return stack;
  if (powerId == 0) {
    stack.push_back(this);
  } else if (powerId >= 1 && powerId <= 5) {
    if (ChipTypeBehaviour* kind = sceneObject()->GetBehaviour<ChipTypeBehaviour>())
      return kind->GetDangeredChips(stack);
  }
  return stack;
}

void Chip::OnHit() { AudioAssistant::Shot("ChipHit"); }

void Chip::ParentRemove() {
  if (SlotForChip* holder = parentSlot.get()) {
    // A crushed chip may have been let go of and its holder refilled while it was dying; clearing
    // the holder then would strand the newcomer, alive but held by nothing.
    if (holder->chip.get() == this) holder->chip.reset();
    parentSlot.reset();
  }
}

// Unlike DestroyChip, this asks neither the destroyable flag nor a block on the slot. The holder
// is released before the shrinking starts, so the slot can take a new chip while this one is still
// visible.
void Chip::HideChip(bool collection) {
  if (destroying) return;
  destroying = true;
  if (collection && id >= 0 && id < 6)
    if (SessionAssistant* session = SessionAssistant::main()) --session->countOfEachTargetCount[size_t(id)];
  ParentRemove();
  StartRoutine(HideChipRoutine());
}

Routine Chip::HideChipRoutine() {
  co_await Minimizing();
  sceneObject()->Destroy();
}

void Chip::Minimize() { StartRoutine(Minimizing()); }

Routine Chip::Minimizing() {
  SceneObject* o = sceneObject();
  // Scales are three-component in the rules; the depth scale (1 at the start) shrinks alongside and sets the pace.
  float z = 1;
  while (true) {
    const Vec2 s = o->localScale();
    const float length = std::sqrt(s.x * s.x + s.y * s.y + z * z);
    const float step = 6 * Time::deltaTime();
    // The last step goes to exactly zero: the exit test compares with 0, and a step longer than
    // the vector would turn the scale negative.
    if (length <= step || length == 0) {
      o->set_localScale({0, 0});
      z = 0;
    } else {
      const float k = 1 - step / length;
      o->set_localScale(s * k);
      z *= k;
    }
    if (o->localScale().x == 0) co_return;
    co_await NextFrame{};
  }
}

// With the default rounding mode 3.5 points become 4 and 2.5 become 2. The score is added at once,
// and the bubble shows the same rounded number.
void Chip::SetScore(float s) {
  // Taken in single precision, as the shares are authored (10 x 0.35f is 3.5); halves go to the even side.
  const int points = int(std::nearbyint(float(SessionAssistant::scoreC) * s));
  if (SessionAssistant* session = SessionAssistant::main()) session->score += points;
  ScoreBubble::Bubbling(points, sceneObject(), id);
}

void Chip::Flashing(int eventCount) { StartRoutine(FlashingRoutine(eventCount)); }

Routine Chip::FlashingRoutine(int eventCount) {
  if (Animation* a = anim.get()) a->Play("Flashing");
  // Flashes until the session's event count moves on from the one given, so any later event ends
  // the hint.
  co_await WaitWhile{[eventCount] {
    SessionAssistant* session = SessionAssistant::main();
    return session != nullptr && session->eventCount == eventCount;
  }};
  // The animation may have gone during the wait, so it is fetched again after each pause.
  if (!anim) co_return;
  // Stopped near the start of a cycle, so that the chip does not jump out of a half-flash.
  co_await WaitWhile{[this] {
    Animation* a = anim.get();
    if (a == nullptr) return false;
    const float length = a->GetClipLength("Flashing");
    return length > 0 && std::fmod(a->GetTime("Flashing"), length) > 0.1f;
  }};
  // Rewinds and then waits a frame, so that the starting pose is shown before the clip stops and
  // the chip is not left half-flashed.
  if (Animation* a = anim.get()) a->SetTime("Flashing", 0);
  co_await NextFrame{};
  if (Animation* a = anim.get()) a->Stop("Flashing");
}

void Chip::Swap(Chip* chip, Side side) {
  if (chip == nullptr) return;
  SlotForChip* holder = chip->parentSlot.get();
  if (holder == nullptr) return;
  // The side is taken from the chip's own holder. The neighbouring slot must exist but may be
  // empty, in which case the callback receives a null second chip and has to cope with it.
  Slot* near = (*holder)[side];
  if (near == nullptr) return;
  if (const SwapTwoItemAction& swap = swapTwoItem()) swap(chip, near->GetChip(), false);
}
