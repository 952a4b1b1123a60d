// The cross bomb's wave with its freeze and crush passes, its danger list and its mixes.
#include "pieces/cross_bomb.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "board/branch.hpp"
#include "board/field_assistant.hpp"
#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "platform/animation.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"

namespace {

bool InsideField(int x, int y) {
  const FieldAssistant* field = FieldAssistant::main();
  return field != nullptr && x >= 0 && y >= 0 && x < field->width() && y < field->height();
}

void CrushObstacles(int x, int y) {
  if (FieldAssistant* field = FieldAssistant::main()) {
    field->BlockCrush(x, y, false, false);
    field->JellyCrush(x, y);
  }
}

bool Has(const std::vector<Side>& sides, Side side) {
  return std::find(sides.begin(), sides.end(), side) != sides.end();
}

// The child each straight direction owns, on the bomb ("Side...") and on the cross + simple effect ("Wave...").
constexpr std::array<std::pair<Side, const char*>, 4> kSideNames{
    {{Side::Left, "Left"}, {Side::Right, "Right"}, {Side::Top, "Top"}, {Side::Bottom, "Bottom"}}};

void DestroyChildrenNotIn(SceneObject* o, const std::vector<Side>& sides, const std::string& prefix) {
  if (o == nullptr) return;
  for (auto [side, name] : kSideNames)
    if (!Has(sides, side))
      if (SceneObject* child = o->FindChild(prefix + name)) child->Destroy();
}

// The cells of the three-wide lanes of the cross + simple mix at distance k from (sx, sy), direction by
// direction, the cell on the line in the middle of its pair.
std::vector<std::pair<int, int>> LaneCells(const std::vector<Side>& d, int sx, int sy, int k) {
  std::vector<std::pair<int, int>> cells;
  if (Has(d, Side::Right))
    for (int o : {1, 0, -1}) cells.emplace_back(sx + k, sy + o);
  if (Has(d, Side::Top))
    for (int o : {-1, 0, 1}) cells.emplace_back(sx + o, sy + k);
  if (Has(d, Side::Left))
    for (int o : {1, 0, -1}) cells.emplace_back(sx - k, sy + o);
  if (Has(d, Side::Bottom))
    for (int o : {-1, 0, 1}) cells.emplace_back(sx + o, sy - k);
  return cells;
}

}  // namespace

CrossBomb::CrossBomb() {
  OnMessage("DestroyChipFunction", &CrossBomb::DestroyChipFunction);
  OnMessage("CrossMix", &CrossBomb::CrossMix);
  OnMessage("CrossSimpleMix", &CrossBomb::CrossSimpleMix);
  OnMessage("LineMix", &CrossBomb::LineMix);
}

void CrossBomb::Awake() {
  IBomb::Awake();
  if (Chip* c = chip.get()) c->chipType = type;
  AudioAssistant::Shot("CreateCrossBomb");
}

void CrossBomb::DestroyChipFunction() { StartRoutine(Wave()); }

Routine CrossBomb::Wave() {
  if (RefuseInEventOfBirth()) co_return;
  // A bomb set off while still arriving (a fresh one flies in from its group) first settles in its cell.
  // It no longer answers pushes from other blasts: their spring would pull it toward the cell it was
  // pushed in, which it may have left since, against this pull toward its own, and hold it for ever.
  if (Chip* c = chip.get(); c && c->parentSlot) {
    for (Chip* held = c; held != nullptr && (held->impulse != Vec2{} || sceneObject()->localPosition() != Vec2{});
         held = chip.get()) {
      held->impulse = {};
      held->impulsParent.z = -1;
      sceneObject()->set_localPosition(Vec2::MoveTowards(sceneObject()->localPosition(), {}, 10 * Time::deltaTime()));
      co_await NextFrame{};
    }
  }
  set_matching(true);
  DestroyChildrenNotIn(sceneObject(), sides, "Side");
  if (Animation* a = anim.get()) a->Play("CrossBump");
  AudioAssistant::Shot("CrossBombCrush");
  int sx = 0;
  int sy = 0;
  const bool placed = HolderCell(sx, sy);
  if (Chip* c = chip.get()) c->ParentRemove();
  if (placed) {
    CrushObstacles(sx, sy);
    co_await FreezeAndCrush(sx, sy, sides, 0.02f);
  }
  co_await WaitForSeconds{0.1f};
  set_matching(false);
  co_await WaitForAnimation();
  sceneObject()->Destroy();
}

Routine CrossBomb::FreezeAndCrush(int sx, int sy, std::vector<Side> directions, float step) {
  for (int d = 1;; ++d) {
    int inside = 0;
    for (Side side : directions) {
      const int x = sx + Utils::SideOffsetX(side) * d;
      const int y = sy + Utils::SideOffsetY(side) * d;
      if (FreezeCell(x, y)) ++inside;
    }
    if (inside == 0) break;
  }
  for (int d = 1;; ++d) {
    co_await WaitForSeconds{step};
    int inside = 0;
    for (Side side : directions)
      if (Crush(sx + Utils::SideOffsetX(side) * d, sy + Utils::SideOffsetY(side) * d)) ++inside;
    if (inside == 0) break;
  }
  ReleaseFrozen();
}

bool CrossBomb::FreezeCell(int x, int y) {
  Slot* slot = Slot::GetSlot(x, y);
  Chip* c = slot ? slot->GetChip() : nullptr;
  // Only what this wave holds is its to let go; a chip held by another wave waits for that one.
  const bool free = c != nullptr && c->can_move;
  const bool inside = Freez(x, y);
  if (free && !c->can_move) frozen.emplace_back(c);
  return inside;
}

void CrossBomb::ReleaseFrozen() {
  for (Ref<Chip>& c : frozen)
    if (c && !c->destroying) c->can_move = true;
  frozen.clear();
}

bool CrossBomb::Crush(int x, int y) {
  if (FieldAssistant* field = FieldAssistant::main()) {
    field->BlockCrush(x, y, false, true);
    field->JellyCrush(x, y);
  }
  if (CrushChipIn(x, y) != nullptr)
    if (Slot* slot = Slot::GetSlot(x, y)) Explode(slot->sceneObject()->position(), 3, 20);
  return InsideField(x, y);
}

bool CrossBomb::Freez(int x, int y) {
  Slot* slot = Slot::GetSlot(x, y);
  Chip* c = slot ? slot->GetChip() : nullptr;
  // A chip under a branch may outlast the wave (the branch takes the hit), and frozen it would never fall
  // again once the branch is gone.
  if (c != nullptr && c->destroyable && dynamic_cast<Branch*>(slot->GetBlock()) == nullptr) c->can_move = false;
  return InsideField(x, y);
}

std::vector<Chip*>& CrossBomb::GetDangeredChips(std::vector<Chip*>& stack) {
  Chip* self = chip.get();
  if (self == nullptr || std::find(stack.begin(), stack.end(), self) != stack.end()) return stack;
  int sx = 0;
  int sy = 0;
  if (!HolderCell(sx, sy)) return stack;
  stack.push_back(self);
  const FieldAssistant* field = FieldAssistant::main();
  const int w = field ? field->width() : 0;
  const int h = field ? field->height() : 0;
  for (int c = 0; c < w; ++c) {
    if (c == sx) continue;
    Slot* slot = Slot::GetSlot(c, sy);
    if (Chip* other = slot ? slot->GetChip() : nullptr; other && other->id == self->id) other->GetDangeredChips(stack);
  }
  for (int r = 0; r < h; ++r) {
    if (r == sy) continue;
    Slot* slot = Slot::GetSlot(sx, r);
    if (Chip* other = slot ? slot->GetChip() : nullptr) other->GetDangeredChips(stack);
  }
  return stack;
}

void CrossBomb::CrossMix(Chip* /*secondary*/) { StartRoutine(CrossMixRoutine()); }

Routine CrossBomb::CrossMixRoutine() {
  Chip* c = chip.get();
  if (c == nullptr) co_return;
  OpenMix("CrossMixEffect");
  AudioAssistant::Shot("CrossBombCrush");
  c->Minimize();
  int sx = 0;
  int sy = 0;
  const bool placed = HolderCell(sx, sy);
  c->ParentRemove();
  if (placed) {
    CrushObstacles(sx, sy);
    co_await FreezeAndCrush(sx, sy, {Utils::allSides.begin(), Utils::allSides.end()}, 0.05f);
  }
  co_await WaitForSeconds{0.1f};
  set_matching(false);
  if (Chip* own = chip.get()) own->HideChip(false);
}

void CrossBomb::CrossSimpleMix(Chip* /*secondary*/) { StartRoutine(CrossSimpleMixRoutine()); }

Routine CrossBomb::CrossSimpleMixRoutine() {
  Chip* c = chip.get();
  if (c == nullptr) co_return;
  DestroyChildrenNotIn(OpenMix("SimpleCrossMixEffect"), sides, "Wave");
  AudioAssistant::Shot("CrossBombCrush");
  const std::vector<Side> d = sides;
  c->Minimize();
  int sx = 0;
  int sy = 0;
  const bool placed = HolderCell(sx, sy);
  co_await WaitForSeconds{0.1f};
  if (placed) {
    // Unlike the wave and the cross mix, this mix hits the centre's jelly before what covers the bomb.
    if (FieldAssistant* field = FieldAssistant::main()) {
      field->JellyCrush(sx, sy);
      field->BlockCrush(sx, sy, false, false);
    }
    for (int k = 0; k <= 11; ++k)
      for (auto [x, y] : LaneCells(d, sx, sy, k)) FreezeCell(x, y);
    for (int i = 1; i <= 11; ++i) {
      CountEvent();
      if (i == 1) {
        for (Side s : {Side::Right, Side::TopRight, Side::Top, Side::TopLeft, Side::Left, Side::BottomLeft,
                       Side::Bottom, Side::BottomRight})
          Crush(sx + Utils::SideOffsetX(s), sy + Utils::SideOffsetY(s));
      } else {
        for (auto [x, y] : LaneCells(d, sx, sy, i)) Crush(x, y);
      }
      for (Side s : sides)
        if (Slot* slot = Slot::GetSlot(sx + Utils::SideOffsetX(s) * i, sy + Utils::SideOffsetY(s) * i))
          Explode(slot->sceneObject()->position(), 3, 10);
      co_await WaitForSeconds{0.05f};
    }
    ReleaseFrozen();
  }
  set_matching(false);
  if (Chip* own = chip.get()) own->HideChip(false);
}

void CrossBomb::LineMix(Chip* /*secondary*/) {
  sides.assign(Utils::straightSides.begin(), Utils::straightSides.end());
  if (Chip* c = chip.get()) c->DestroyChip();
}
