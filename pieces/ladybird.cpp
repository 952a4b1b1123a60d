// The ladybird's flight, its choice of target by the level goal, its crush and the swarm of a mix.
#include "pieces/ladybird.hpp"

#include <algorithm>
#include <cmath>

#include "board/block.hpp"
#include "board/field_assistant.hpp"
#include "board/level_profile.hpp"
#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "platform/animation.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"
#include "presentation/content_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {

// Flies a ladybird from its slot to a target and crushes what is there. After the bird leaves its
// holder two routines run side by side: one steers it frame by frame toward `target`, the other
// waits for the field to settle and fills `target` by the level goal. Birds share two values per
// world: the slots already chosen, and the number of birds in the air, which tells them apart from
// falling chips. Arrival or destruction gives both back. A mix spawns a swarm instead, whose birds
// may carry a bomb kind to plant where they land.
struct LadybirdStatics {
  std::vector<Ref<Slot>> targetStack;
  int flying = 0;
};

bool Reserved(const Slot* slot) {
  // A reference whose slot has gone yields null and so matches no live slot.
  const std::vector<Ref<Slot>>& stack = Ladybird::targetStack();
  return std::any_of(stack.begin(), stack.end(), [slot](const Ref<Slot>& s) { return s.get() == slot; });
}

Slot* SlotOf(const Chip* c) {
  SlotForChip* holder = c->parentSlot.get();
  return holder ? holder->slot.get() : nullptr;
}

float UnsignedAngle(Vec2 u, Vec2 v) {
  const float m = u.magnitude() * v.magnitude();
  // A zero vector has no direction, and dividing by its length would spoil the angle.
  if (m == 0) return 0;
  // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp. The result
  // runs from 0 to 180 degrees: (0, 1) against (1, 0) gives 90.
  return std::acos(std::clamp(Vec2::Dot(u, v) / m, -1.0f, 1.0f)) / Mathf::Deg2Rad;
}

// The up and right axes of an object turned by `degrees`.
Vec2 Up(float degrees) {
  const float r = degrees * Mathf::Deg2Rad;
  // Positive degrees turn counter-clockwise: 0 gives (0, 1) and 90 gives (-1, 0).
  return {-std::sin(r), std::cos(r)};
}
Vec2 Right(float degrees) {
  const float r = degrees * Mathf::Deg2Rad;
  return {std::cos(r), std::sin(r)};
}

template <class T>
T* PickOne(const std::vector<T*>& from) {
  // Null on an empty list lets FindTarget fall through to its last choice.
  return from.empty() ? nullptr : from[size_t(Random::Range(0, int(from.size())))];
}

}  // namespace

std::vector<Ref<Slot>>& Ladybird::targetStack() { return World::current().statics<LadybirdStatics>().targetStack; }

Ladybird::Ladybird() {
  OnMessage("DestroyChipFunction", &Ladybird::DestroyChipFunction);
  OnMessage("LadybirdsMix", &Ladybird::LadybirdsMix);
}

void Ladybird::Awake() {
  IBomb::Awake();
  if (Chip* c = chip.get()) c->chipType = "Ladybird";
  AudioAssistant::Shot("LadybirdCreate");
}

// Covers a bird that goes away in mid-flight. Its reservation would otherwise stay, and a flying
// count left too high would let other birds choose targets while chips still fall.
void Ladybird::OnDestroy() {
  set_matching(false);
  ReleaseTarget();
  Land();
}

void Ladybird::Land() {
  // Landing runs on arrival and again on destruction; the flag lets only the first call lower the
  // count.
  if (!inFlight) return;
  inFlight = false;
  --flyingCount();
  if (Chip* c = chip.get()) c->set_gravity(false);
}

int& Ladybird::flyingCount() { return World::current().statics<LadybirdStatics>().flying; }

void Ladybird::ReleaseTarget() {
  std::vector<Ref<Slot>>& stack = targetStack();
  const Slot* mine = target.get();
  // Also drops entries whose slot has gone, whichever bird made them. With no target of its own
  // the bird removes only those.
  stack.erase(std::remove_if(stack.begin(), stack.end(),
                             [mine](const Ref<Slot>& s) { return !s || (mine != nullptr && s.get() == mine); }),
              stack.end());
}

void Ladybird::DestroyChipFunction() { StartRoutine(Flight()); }

Routine Ladybird::Flight() {
  if (RefuseInEventOfBirth()) co_return;
  set_matching(true);
  if (Animation* a = anim.get()) a->Play("LadybirdBump");
  AudioAssistant::Shot("LadybirdCreate");
  for (SpriteRenderer* s : sceneObject()->GetBehavioursInChildren<SpriteRenderer>(true))
    s->sortingLayerName = "Foreground";
  int x = 0;
  int y = 0;
  if (HolderCell(x, y)) {
    // Noted before ParentRemove, after which HolderCell can no longer tell the cell; FindAnyPiece
    // leaves this slot out.
    home = Slot::GetSlot(x, y);
    if (FieldAssistant* field = FieldAssistant::main()) {
      field->BlockCrush(x, y, false, false);
      field->JellyCrush(x, y);
    }
  }
  if (Chip* c = chip.get()) c->ParentRemove();
  // Under the field rather than the slot it left, so that it flies with the field and goes with it.
  if (SceneObject* folder = Slot::folder().get(); folder && sceneObject()->parent() != folder)
    sceneObject()->SetParent(folder, true);

  float speed = 1;
  float turn = 5;
  const float wobble = Random::Range(2.0f, 8.0f);
  float angle = 0;
  // No wait lies between lowering this flag and raising gravity, so other routines do not see the
  // field idle in between.
  set_matching(false);
  // In flight it keeps its gravity flag, as a piece on its way: the field reads busy until it has landed
  // (so the level does not end, nor a hint show, under a flying ladybird) while chips go on falling.
  if (Chip* c = chip.get()) c->set_gravity(true);
  inFlight = true;
  ++flyingCount();
  StartRoutine(Targeting());

  SceneObject* heading = directionSprite ? directionSprite.get() : sceneObject();
  while (true) {
    const float dt = Time::deltaTime();
    Vec2 p = sceneObject()->position();
    // Read anew each frame: if the slot goes, the bird wanders until Targeting finds another.
    Slot* goal = target.get();
    const Vec2 toGoal = goal ? goal->sceneObject()->position() - p : Vec2{};
    const float k = goal ? Mathf::Clamp01(toGoal.magnitude() / 10) : 0.2f;
    // The cap shrinks with distance, so the bird slows as it nears: 8 from ten units away, 5 at
    // five units, and 3.2 while it has no target.
    speed = std::min(speed + 4 * dt, Mathf::Lerp(2, 8, k));
    turn += 5 * dt;
    heading = directionSprite ? directionSprite.get() : sceneObject();
    const float facing = heading->rotation();
    if (goal) {
      // The turning rate is capped in the same way, at 16 for a target five units off.
      turn = std::min(turn, Mathf::Lerp(2, 30, k));
      angle = UnsignedAngle(Up(facing), toGoal);
      // The angle to the left axis tells the side. Facing 0 with the target due right, that angle
      // is 180, so 90 becomes -90 and the bird turns clockwise.
      if (UnsignedAngle(Right(facing) * -1, toGoal) > 90) angle = -angle;
    } else {
      turn = std::min(turn, 2.0f);
      // Without a target the angle creeps toward 3 degrees, one per second, which bends the path
      // slightly.
      angle = Mathf::MoveTowards(angle, 3, dt);
    }
    // The sine adds a sway of up to 60 degrees either way, at a pace drawn per bird so that a
    // swarm does not sway in step.
    heading->set_rotation(facing + dt * turn * (angle + std::sin(float(Time::time()) * wobble) * 60));
    // The step follows the new heading rather than the line to the target, which is what curves
    // the path.
    p += Up(heading->rotation()) * (speed * dt);
    sceneObject()->set_position(p);
    // The distance is squared, so arrival means within about 0.32 units.
    if (goal && (goal->sceneObject()->position() - p).sqrMagnitude() <= 0.1f) break;
    co_await NextFrame{};
  }

  Ref<Slot> arrived = target;
  CountEvent();
  if (!seed.empty() && arrived)
    if (FieldAssistant* field = FieldAssistant::main()) {
      if (Chip* pu = field->AddPowerup(arrived->x, arrived->y, seed)) pu->can_move = false;
      co_await NextFrame{};
      // The planted bomb was born in the event just counted; without another one it would refuse
      // when Crush destroys it.
      CountEvent();
    }
  if (arrived) Crush(arrived->x, arrived->y);
  AudioAssistant::Shot("LadybirdCrush");
  CountEvent();
  // Stops the other routine, which would choose again if the slot vanished during the waits below.
  targeting = false;
  // Released only after the crush, so that until then FindBestPiece keeps other birds away from
  // this slot.
  ReleaseTarget();
  Land();
  co_await WaitForSeconds{0.1f};
  if (Animation* a = anim.get()) a->Play("LadybirdCrush");
  Explode(sceneObject()->position(), 5, 7);
  co_await WaitForAnimation();
  sceneObject()->Destroy();
}

Routine Ladybird::Targeting() {
  targeting = true;
  co_await WaitForSeconds{0.3f};
  while (targeting) {
    // With three birds in the air and two chips falling, gravity is 5 against 3 and the bird
    // waits; at 3 it chooses.
    SessionAssistant* session = SessionAssistant::main();
    // The field is still once nothing but flying ladybirds is on its way.
    if (!target && session != nullptr && session->gravity <= flyingCount()) {
      ReleaseTarget();  // a chosen slot that has gone since
      if (Slot* found = FindTarget()) {
        target = found;
        // Reserved in the same step as the choice, so a bird choosing later in this frame already
        // sees it.
        targetStack().emplace_back(found);
      }
    }
    co_await NextFrame{};
  }
}

Slot* Ladybird::FindTarget() {
  const std::shared_ptr<LevelProfile>& profile = LevelProfile::main();
  // A missing profile counts as a level without a goal.
  const FieldTarget goal = profile ? profile->target : FieldTarget::None;
  Slot* found = nullptr;
  if (goal == FieldTarget::Block) {
    found = FindBlockTarget();
  } else if (goal == FieldTarget::None || goal == FieldTarget::Jelly || goal == FieldTarget::Color ||
             goal == FieldTarget::SugarDrop) {
    found = FindBestPiece();
  }
  // Reached for goals not handled above, and when the preferred search comes back empty, for
  // example once no block is left.
  return found ? found : FindAnyPiece();
}

Slot* Ladybird::FindBlockTarget() const {
  std::vector<Slot*> blocks;
  for (Slot* s : Slot::all().Slots())
    if (const Block* b = dynamic_cast<const Block*>(s->GetBlock()); b && !b->destroying) blocks.push_back(s);
  return PickOne(blocks);
}

Slot* Ladybird::FindBestPiece() const {
  std::vector<Slot*> best;
  int bestValue = 0;
  for (Chip* c : World::current().FindObjectsOfType<Chip>()) {
    if (c->chipType == "Ladybird" || c->chipType == "SugarChip" || c->destroying) continue;
    Slot* s = SlotOf(c);
    if (s == nullptr || Reserved(s)) continue;
    const int value = c->GetPotencial();
    // The empty test lets the first candidate set the mark whatever its value. Values 3, 5, 5
    // leave the two slots worth 5, and one of them is drawn.
    if (best.empty() || value > bestValue) {
      best.clear();
      bestValue = value;
    }
    if (value == bestValue) best.push_back(s);
  }
  return PickOne(best);
}

Slot* Ladybird::FindAnyPiece() const {
  // Drawing among the slots that qualify is the retried draw without its endless case (no piece anywhere).
  std::vector<Slot*> pieces;
  for (Slot* s : Slot::all().Slots())
    if (s != home.get() && s->GetChip() != nullptr) pieces.push_back(s);
  return PickOne(pieces);
}

bool Ladybird::Crush(int x, int y) {
  FieldAssistant* field = FieldAssistant::main();
  if (field != nullptr) {
    field->BlockCrush(x, y, false, false);
    field->JellyCrush(x, y);
  }
  // The chip is looked up after the block has been hit, and the push happens only if there is one.
  if (Slot* slot = Slot::GetSlot(x, y))
    if (Chip* c = slot->GetChip()) {
      c->SetScore(3);
      c->DestroyChip();
      Explode(slot->sceneObject()->position(), 3, 7);
    }
  return field != nullptr && x >= 0 && y >= 0 && x < field->width() && y < field->height();
}

std::vector<Chip*>& Ladybird::GetDangeredChips(std::vector<Chip*>& stack) {
  Chip* self = chip.get();
  // Only the bird itself is listed, as its target is not chosen until it flies.
  if (self != nullptr && std::find(stack.begin(), stack.end(), self) == stack.end()) stack.push_back(self);
  return stack;
}

void Ladybird::LadybirdsMix(Chip* secondary) { StartRoutine(MixRoutine(secondary)); }

Routine Ladybird::MixRoutine(Ref<Chip> secondary) {
  if (!chip) co_return;
  set_matching(true);
  chip->destroyable = false;
  co_await NextFrame{};
  // Tested again because the chip may have gone during the frame's wait.
  if (!chip) co_return;
  const bool pair = secondary && secondary->chipType == "Ladybird";
  const std::string kind = secondary ? secondary->chipType : std::string();
  const int partnerId = secondary ? secondary->id : chip->id;
  // Two ladybirds make 11 birds, any other partner 6.
  const int count = (pair ? 10 : 5) + 1;
  SlotForChip* holder = chip->parentSlot.get();
  const Vec2 from = holder ? holder->sceneObject()->position() : sceneObject()->position();
  std::vector<Ref<Ladybird>> swarm;
  ContentAssistant* content = ContentAssistant::main();
  for (int i = 0; content != nullptr && i < count; ++i) {
    const int id = Random::value() > 0.5f ? chip->id : partnerId;
    // A piece without one of the six colours has no template, so its share of the swarm is left
    // out.
    if (id < 0 || id >= 6) continue;
    SceneObject* o = content->GetItem(std::string("Ladybird") + Chip::chipTypes()[size_t(id)], from);
    Ladybird* bird = o ? o->GetBehaviour<Ladybird>() : nullptr;
    if (bird == nullptr) continue;
    o->set_localScale({1, 1});
    if (SceneObject* folder = Slot::folder().get()) o->SetParent(folder, true);
    if (SceneObject* body = o->FindChild("LadybirdBody")) body->set_localRotation(Random::Range(0.0f, 360.0f));
    // A partner that has gone leaves the name empty, and such birds plant nothing.
    if (!pair) bird->seed = kind;
    swarm.emplace_back(bird);
  }
  if (Chip* c = chip.get()) c->Minimize();
  // The birds play at the same time, so waiting for them in turn lasts about as long as the
  // longest clip; one that is destroyed is passed over.
  for (const Ref<Ladybird>& bird : swarm)
    while (bird && bird->anim && bird->anim->isPlaying()) co_await NextFrame{};
  // Moves the session past the event in which the swarm was born, so that its birds may go off.
  CountEvent();
  set_matching(false);
  if (Chip* c = chip.get()) c->HideChip(false);
}
