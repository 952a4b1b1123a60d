// Building the field from the current level profile phase by phase, the chip factory, and removing the field.
#include "board/field_assistant.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <utility>
#include <vector>

#include "board/block.hpp"
#include "board/branch.hpp"
#include "board/field_hooks.hpp"
#include "board/game_camera.hpp"
#include "board/jelly.hpp"
#include "board/level_profile.hpp"
#include "board/slot.hpp"
#include "board/slot_generator.hpp"
#include "board/slot_gravity.hpp"
#include "board/slot_teleport.hpp"
#include "board/weed.hpp"
#include "pieces/chip.hpp"
#include "pieces/simple_chip.hpp"
#include "pieces/stone_chip.hpp"
#include "platform/log.hpp"
#include "platform/published.hpp"
#include "platform/scene_renderer.hpp"
#include "platform/world.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/content_assistant.hpp"
#include "presentation/ui_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {
// The text lives in the statics of the current World, so a fresh World starts with its own status
// instead of inheriting the last one.
struct WaitingStatus {
  std::string text;
};

// Every starting chip drops in from here.
constexpr Vec2 kChipDropPoint{0, 4};
// Obstacle codes of the level data. Codes 1 to 3 are not named here because they double as the
// layer count of a block.
constexpr int kWeed = 4;
constexpr int kBranch = 5;
// Must stay equal to the stone code in Field, where FirstChipGeneration leaves it out of both the
// shift by one and the colour mask, so it reaches ChipsBuilding as 9.
constexpr int kStone = 9;

// The page controller, as the start routine sees it.
namespace Pages {
void Show(const std::string& name) {
  if (UIAssistant* ui = UIAssistant::main()) ui->ShowPage(name);
}
bool Animating() { return CPanel::uiAnimation() >= 1; }
}  // namespace Pages

// JelliesBuilding gives a jelly this name and JellyCrush searches for it, so both have to go
// through this function; cell (3, 4) gives "Jelly_3x4".
std::string JellyName(int x, int y) { return "Jelly_" + std::to_string(x) + "x" + std::to_string(y); }

// Ids count from 0 and are final chip colours, with the mask already applied. An id outside 0 to
// 5, such as the stone code 9, yields empty text, which the callers treat as a failure.
std::string ColourName(int id) { return id >= 0 && id < 6 ? Chip::chipTypes()[size_t(id)] : ""; }
}  // namespace

std::string& Utils::waitingStatus() { return World::current().statics<WaitingStatus>().text; }

FieldHooks& FieldHooks::current() { return World::current().statics<FieldHooks>(); }

FieldAssistant* FieldAssistant::main() { return MainOf<FieldAssistant>(); }

void FieldAssistant::Awake() { Publish(this); }

// Resetting the folder reference at once matters as much as destroying the object: build routines
// that wake after a wait test Slot::folder() to learn that their field is gone.
void FieldAssistant::RemoveField() {
  if (SceneObject* folder = Slot::folder().get()) folder->Destroy();
  Slot::folder().reset();
  // Slots are destroyed at the end of the frame; nothing may find them from now on.
  Slot::all().Clear();
}

void FieldAssistant::StartLevel() { StartRoutine(StartLevelRoutine()); }

// Waits for the loading page to finish its animation before the build begins, keeps the session
// disabled until the field is complete, and then starts the session with the level's target and
// limitation.
Routine FieldAssistant::StartLevelRoutine() {
  Pages::Show("Loading");
  while (Pages::Animating()) co_await NextFrame{};
  if (SessionAssistant* session = SessionAssistant::main()) session->set_enabled(false);
  SessionAssistant::Reset();
  co_await LevelBuilding();
  // Looked up again because the build spans many frames, and a pointer taken before it could be
  // out of date. If the session or the profile is missing, the routine ends without starting a
  // session.
  SessionAssistant* session = SessionAssistant::main();
  std::shared_ptr<LevelProfile> profile = LevelProfile::main();
  if (session == nullptr || !profile) co_return;
  session->set_enabled(true);
  // Obstacles placed by the build can carry the current event as their birth event, as Branch
  // does, and IgnoresHit drops unforced hits from that same event. With a branch born in event 0,
  // moving on to 1 lets the first hit count.
  session->eventCount += 1;
  session->StartSession(profile->target, profile->limitation);
  if (GameCamera* camera = GameCamera::main()) camera->sceneObject()->set_position({0, 20});
}

// The order of the phases carries their dependencies: obstacles, walls, jellies and chips need the
// slots, the chip colours need the block grid to know which cells hold no chip, and bombs come
// last because they replace chips and take over their colour.
Routine FieldAssistant::LevelBuilding() {
  Utils::waitingStatus() = "Level loading";
  std::shared_ptr<LevelProfile> profile = LevelProfile::main();
  if (!profile) {
    Log::Error("No level is chosen; there is no field to build");
    co_return;
  }
  // The old slots leave the registry before the new field exists, so lookups by cell during the
  // build cannot return a slot of the previous field.
  RemoveField();
  field = std::make_shared<Field>(profile->width, profile->height);
  field->chipCount = profile->chipCount;
  co_await SlotsBuilding();
  co_await BlocksBuilding();
  Slot::Initialize();
  co_await WallsBuilding();
  SlotGravity::Reshading();
  co_await JelliesBuilding();
  co_await ChipsBuilding();
  co_await PowerUpsBuilding();
  // The hook is optional, and it runs only while the slot folder still exists, since that folder
  // is its argument.
  if (const auto& generate = FieldHooks::current().generateStartBoosters; generate && Slot::folder())
    generate(Slot::folder().get());
}

// Fills the slot, generator, sugar drop and teleport grids and creates one object per slot, a
// column per frame. Cells without a slot still get their grid values but no object.
Routine FieldAssistant::SlotsBuilding() {
  Utils::waitingStatus() = "Slots building";
  std::shared_ptr<LevelProfile> profile = LevelProfile::main();
  ContentAssistant* content = ContentAssistant::main();
  if (!profile || !field || content == nullptr) {
    Log::Error("The slots cannot be built without a level, a field and the content registry");
    co_return;
  }
  SceneObject* folder = SceneObject::Create("Slots");
  // Later columns reach the folder through this shared reference and not through the local
  // pointer, because the object may be destroyed while the routine waits for a frame.
  Slot::folder() = folder;
  Slot::all().Clear();
  const int w = field->width;
  const int h = field->height;
  // New chips wait above their generators and fall in: only the part inside the board shows. The
  // clip reaches to the outer edge of the border fence's rail, so that a bomb's glow on an edge cell
  // ends under the rail rather than along its middle.
  const float fence = 0.05f * slotoffset;
  LayerClip* clip = folder->AddBehaviour<LayerClip>();
  clip->sortingLayerName = "Chips";
  // The rectangle is centred on the origin like the slots. With a spacing of 0.7 and a width of 9,
  // the fence is 0.035, the left edge -3.185 and the clip width 6.37.
  clip->rect = {-slotoffset * float(w) / 2 - fence, -slotoffset * float(h) / 2 - fence,
                slotoffset * float(w) + 2 * fence, slotoffset * float(h) + 2 * fence};
  for (int x = 0; x < w; ++x) {
    co_await NextFrame{};
    if (!Slot::folder()) co_return;  // the field was removed meanwhile
    for (int y = 0; y < h; ++y) {
      // The profile counts rows from the top, the field from the bottom. In a field 9 high, y = 0
      // reads profile row 8 and y = 8 reads row 0.
      const int r = h - 1 - y;
      field->slots(x, y) = profile->GetSlot(x, r);
      field->generator(x, y) = profile->GetGenerator(x, r);
      field->sugarDrop(x, y) = profile->GetSugarDrop(x, r);
      field->teleport(x, y) = profile->GetTeleport(x, r);
      if (!field->slots(x, y)) continue;

      // Centres the board on the origin for odd and even sizes alike. At spacing 0.7, column 0
      // lies at -2.8 when the width is 9 and at -2.45 when it is 8.
      Vec2 position{slotoffset * (float(x) - float(w - 1) / 2), slotoffset * (float(y) - float(h - 1) / 2)};
      SceneObject* o = content->GetItem("SlotEmpty", position);
      if (o == nullptr) co_return;
      o->set_name(Slot::ObjectName(x, y));
      o->SetParent(Slot::folder().get(), true);
      Slot* slot = o->GetBehaviour<Slot>();
      slot->x = x;
      slot->y = y;
      Slot::all().Add(slot->key(), slot);

      // A generator is added to the slot object here, whereas the teleport below is looked up on
      // the object made from the template and only receives its target.
      if (field->generator(x, y)) o->AddBehaviour<SlotGenerator>();
      if (field->teleport(x, y) > 0) {
        Log::Info("Add teleport");
        if (SlotTeleport* t = o->GetBehaviour<SlotTeleport>()) t->targetID = field->teleport(x, y);
      }
      SceneObject* marker = nullptr;
      if (profile->target == FieldTarget::SugarDrop && field->sugarDrop(x, y)) {
        slot->sugarDropSlot = true;
        marker = content->GetItem("SugarDrop", o->position());
        if (marker != nullptr) {
          marker->set_name("SugarDrop");
          marker->SetParent(o, true);
          marker->set_localPosition({0, 0});
        }
      }
      const int g = profile->GetGravity(x, r);
      // A code that maps to no side leaves the direction the template came with.
      if (Side side = LevelProfile::GravitySide(g); side != Side::Null && slot->slotGravity)
        slot->slotGravity->gravityDirection = side;
      // The sugar drop marker turns with the gravity of its slot; codes other than 1, 2 and 3
      // leave its rotation alone.
      if (marker != nullptr) {
        if (g == 3) marker->set_localRotation(90);
        if (g == 2) marker->set_localRotation(180);
        if (g == 1) marker->set_localRotation(-90);
      }
    }
  }
}

// Works in two passes: the first copies the level's walls into the grids and sets them on the
// slots at both sides, the second puts a wall picture on every side where a slot has no neighbour,
// which covers the outer edge and holes as well.
Routine FieldAssistant::WallsBuilding() {
  Utils::waitingStatus() = "Walls building";
  std::shared_ptr<LevelProfile> profile = LevelProfile::main();
  ContentAssistant* content = ContentAssistant::main();
  if (!profile || !field || content == nullptr) co_return;
  const int w = field->width;
  const int h = field->height;
  for (int x = 0; x + 1 < w; ++x) {
    for (int y = 0; y < h; ++y) {
      field->wallsV(x, y) = profile->GetWallV(x, h - 1 - y);
      if (!field->wallsV(x, y) || !field->slots(x, y)) continue;
      Slot* a = Slot::GetSlot(x, y);
      if (a == nullptr) continue;
      // The neighbour is fetched before any wall is set, so the far side is reached whatever
      // SetWall does to the link between the two.
      Slot* b = (*a)[Side::Right];
      a->SetWall(Side::Right);
      if (b != nullptr) b->SetWall(Side::Left);
    }
  }
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y + 1 < h; ++y) {
      // A horizontal wall is stored under the upper of its two cells in profile rows, hence one
      // row less than for a cell. In a field 9 high, the border between y = 0 and y = 1 is profile
      // row 7.
      field->wallsH(x, y) = profile->GetWallH(x, h - 2 - y);
      if (!field->wallsH(x, y) || !field->slots(x, y)) continue;
      Slot* a = Slot::GetSlot(x, y);
      if (a == nullptr) continue;
      Slot* b = (*a)[Side::Top];
      a->SetWall(Side::Top);
      if (b != nullptr) b->SetWall(Side::Bottom);
    }
  }

  // One wall piece per border: a pair of cells is walled once, whichever side sees it first.
  std::set<std::pair<std::string, std::string>> walled;
  // Keys are collected instead of pointers because the loop waits a frame after each slot. A slot
  // that has left the registry by then is simply not found and is skipped.
  std::vector<std::string> keys;
  for (Slot* s : Slot::all().Slots()) keys.push_back(s->key());
  for (const std::string& key : keys) {
    Slot* slot = Slot::all().Find(key);
    if (slot == nullptr) continue;
    for (Side s : Utils::straightSides) {
      if ((*slot)[s] != nullptr) continue;
      std::string other = Slot::Key(slot->x + Utils::SideOffsetX(s), slot->y + Utils::SideOffsetY(s));
      // Ordering the two keys makes the border the same pair from either side, so the second slot
      // to reach it finds the pair taken and adds no second picture.
      auto pair = key < other ? std::make_pair(key, other) : std::make_pair(other, key);
      if (!walled.insert(pair).second) continue;
      SceneObject* wall = content->GetItem("Wall");
      if (wall == nullptr) co_return;
      wall->SetParent(slot->sceneObject(), false);
      // Half the default spacing of 0.7 is 0.35, so the piece sits practically on the border
      // between the cells.
      wall->set_localPosition({float(Utils::SideOffsetX(s)) * 0.353f, float(Utils::SideOffsetY(s)) * 0.353f});
      wall->set_name(std::string("Wall_") + Utils::SideName(s));
      if (s == Side::Top || s == Side::Bottom) wall->set_localRotation(90);
    }
    co_await NextFrame{};
  }
}

Routine FieldAssistant::BlocksBuilding() {
  Utils::waitingStatus() = "Block building";
  std::shared_ptr<LevelProfile> profile = LevelProfile::main();
  if (!profile || !field) co_return;
  const int w = field->width;
  const int h = field->height;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      const int value = profile->GetBlock(x, h - 1 - y);
      // Stored even when no obstacle gets placed, because FirstChipGeneration and ChipsBuilding
      // decide from this grid which cells receive a chip.
      field->blocks(x, y) = value;
      if (value <= 0) continue;
      PlaceObstacle(x, y, value);
      co_await NextFrame{};
      if (!field || !Slot::folder()) co_return;  // the field was removed meanwhile
    }
}

// Creates the object from the template, ties it to its slot in both directions and only then
// initializes it. A missing slot or a code above 5 places nothing.
void FieldAssistant::PlaceObstacle(int x, int y, int code) {
  Slot* slot = Slot::GetSlot(x, y);
  ContentAssistant* content = ContentAssistant::main();
  if (slot == nullptr || content == nullptr || code > kBranch) return;
  const std::string key = code == kWeed ? "Weed" : code == kBranch ? "Branch" : "Block";
  const std::string cell = std::to_string(x) + "x" + std::to_string(y);
  SceneObject* o = content->GetItem(key, slot->sceneObject()->position());
  if (o == nullptr) return;
  o->set_name(key + "_" + cell);
  o->SetParent(slot->sceneObject(), true);
  BlockInterface* obstacle = o->GetBehaviour<BlockInterface>();
  if (obstacle == nullptr) {
    Log::Error("The template \"" + key + "\" has no obstacle");
    o->Destroy();
    return;
  }
  slot->SetBlock(obstacle);
  // Has to precede Initialize: Branch::Initialize returns early without a slot and would leave the
  // gravity switched on.
  obstacle->slot = slot;
  // Initialize is not part of BlockInterface, so each kind is told apart by its type. A block gets
  // its level first, so that Initialize already sees the layer count and not the default of 1.
  if (Block* block = dynamic_cast<Block*>(obstacle)) {
    block->level = code;
    block->Initialize();
  } else if (Weed* weed = dynamic_cast<Weed*>(obstacle)) {
    weed->Initialize();
  } else if (Branch* branch = dynamic_cast<Branch*>(obstacle)) {
    branch->Initialize();
  }
}

Routine FieldAssistant::JelliesBuilding() {
  Utils::waitingStatus() = "Tahwing jellies";
  std::shared_ptr<LevelProfile> profile = LevelProfile::main();
  ContentAssistant* content = ContentAssistant::main();
  // In levels with another target the jelly grid keeps its initial zeros.
  if (!profile || !field || content == nullptr || profile->target != FieldTarget::Jelly) co_return;
  const int w = field->width;
  const int h = field->height;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      const int value = profile->GetJelly(x, h - 1 - y);
      field->jellies(x, y) = value;
      Slot* slot = Slot::GetSlot(x, y);
      if (value <= 0 || slot == nullptr) continue;
      // The layers come with the template; the level only chooses between one and more.
      SceneObject* o = content->GetItem(value == 1 ? "SingleLayerJelly" : "Jelly", slot->sceneObject()->position());
      if (o == nullptr) co_return;
      o->set_name(JellyName(x, y));
      o->SetParent(slot->sceneObject(), true);
      slot->SetJelly(o->GetBehaviour<Jelly>());
      co_await NextFrame{};
      if (!field || !Slot::folder()) co_return;
    }
}

Routine FieldAssistant::ChipsBuilding() {
  Utils::waitingStatus() = "Gathering tambers";
  std::shared_ptr<LevelProfile> profile = LevelProfile::main();
  if (!profile || !field) co_return;
  const int w = field->width;
  const int h = field->height;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) field->chips(x, y) = profile->GetChip(x, h - 1 - y);
  // Afterwards the grid holds chip ids: -1 for no chip, 9 for a stone, otherwise a masked colour.
  // A level code 3 becomes 2 and then mask[2], while a code 0 was first replaced by a random
  // colour.
  field->FirstChipGeneration();
  co_await NextFrame{};
  for (int x = 0; x < w; ++x) {
    co_await NextFrame{};
    if (!field || !Slot::folder()) co_return;  // the field was removed meanwhile
    for (int y = 0; y < h; ++y) {
      const int block = field->blocks(x, y);
      if (block == kWeed) continue;
      const int c = field->GetChip(x, y);
      // A branch lies over a chip, so its cell gets one like a free cell does; blocks of one to
      // three layers fill their slot and get none.
      if (c >= 0 && c != kStone && (block == 0 || block == kBranch))
        GetNewSimpleChip(x, y, kChipDropPoint, c);
      else if (c == kStone && block == 0)
        GetNewStone(x, y, kChipDropPoint);
    }
  }
}

// Each bomb goes through AddPowerup, which takes the colour of the chip already standing in the
// cell. Editor ids unknown to the session are passed over.
Routine FieldAssistant::PowerUpsBuilding() {
  Utils::waitingStatus() = "Making bombs";
  std::shared_ptr<LevelProfile> profile = LevelProfile::main();
  if (!profile || !field) co_return;
  const int w = field->width;
  const int h = field->height;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) field->powerUps(x, y) = profile->GetPowerup(x, h - 1 - y);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      if (!field->slots(x, y) || field->powerUps(x, y) <= 0) continue;
      SessionAssistant* session = SessionAssistant::main();
      if (const SessionAssistant::PowerUps* row =
              session ? session->FindPowerUpByEditorId(field->powerUps(x, y)) : nullptr)
        AddPowerup(x, y, row->name);
      co_await NextFrame{};
      if (!field || !Slot::folder()) co_return;
    }
}

BlockInterface* FieldAssistant::GetBlock(int x, int y) const {
  // Callers such as BlockCrush pass neighbour coordinates that may lie outside the field, for
  // example x = -1, and get nullptr for them.
  if (!field || !field->slots.Contains(x, y)) return nullptr;
  Slot* slot = Slot::GetSlot(x, y);
  return slot ? slot->GetBlock() : nullptr;
}

Jelly* FieldAssistant::GetJelly(int x, int y) const {
  if (!field || !field->slots.Contains(x, y)) return nullptr;
  Slot* slot = Slot::GetSlot(x, y);
  return slot ? slot->GetJelly() : nullptr;
}

// The neighbours are hit before the cell itself. A branch refuses hits from beside it, so it is
// reached only by the last line, when its own cell is the target.
void FieldAssistant::BlockCrush(int x, int y, bool radius, bool force) {
  if (radius) {
    for (Side s : Utils::straightSides) {
      const int nx = x + Utils::SideOffsetX(s);
      const int ny = y + Utils::SideOffsetY(s);
      if (BlockInterface* near = GetBlock(nx, ny); near != nullptr && near->CanBeCrushedByNearSlot())
        near->BlockCrush(force);
      Slot* slot = field && field->slots.Contains(nx, ny) ? Slot::GetSlot(nx, ny) : nullptr;
      if (Chip* c = slot ? slot->GetChip() : nullptr; c != nullptr && c->sceneObject()->GetBehaviour<StoneChip>())
        c->DestroyChip();
    }
  }
  if (BlockInterface* block = GetBlock(x, y)) block->BlockCrush(force);
}

void FieldAssistant::JellyCrush(int x, int y) {
  // By name, within the cell's slot: a jelly stays findable while its removal plays out.
  Slot* slot = field && field->slots.Contains(x, y) ? Slot::GetSlot(x, y) : nullptr;
  SceneObject* o = slot ? slot->sceneObject()->FindChild(JellyName(x, y)) : nullptr;
  if (Jelly* jelly = o ? o->GetBehaviour<Jelly>() : nullptr) jelly->JellyCrush();
}

// The common end of the whole chip factory. Every failure returns nullptr before SetChip, so the
// slot then keeps the piece it had.
Chip* FieldAssistant::PlacePiece(int x, int y, const std::string& key, const std::string& name, Vec2 position) {
  ContentAssistant* content = ContentAssistant::main();
  Slot* slot = Slot::GetSlot(x, y);
  if (content == nullptr || slot == nullptr) {
    Log::Error("No piece can be placed at " + Slot::Key(x, y) + ": no content registry or no slot");
    return nullptr;
  }
  SceneObject* o = content->GetItem(key, position);
  if (o == nullptr) return nullptr;
  o->set_name(name);
  // The old chip's position overrides the requested one, so a replacement appears where the old
  // piece is on screen, even in mid-fall.
  if (Chip* old = slot->GetChip()) o->set_position(old->sceneObject()->position());
  Chip* chip = o->GetBehaviour<Chip>();
  if (chip == nullptr) {
    Log::Error("The template \"" + key + "\" has no Chip");
    o->Destroy();
    return nullptr;
  }
  slot->SetChip(chip);
  return chip;
}

// Uses the mask that FirstChipGeneration stored, so refills share the colours of the random
// starting chips. With 4 colours and the mask {2, 0, 5, 1, 3, 4}, a draw of 1 gives colour 0, and
// colours 3 and 4 do not come up.
int FieldAssistant::RandomColourInPlay() const {
  const int count = field ? field->chipCount : 0;
  const std::array<int, 6> mask =
      SessionAssistant::main() ? SessionAssistant::main()->colorMask : std::array<int, 6>{0, 1, 2, 3, 4, 5};
  const int k = Random::Range(0, count);
  // The clamp keeps the index inside the six entries of the mask, whatever the chip count of the
  // level is.
  return mask[size_t(std::clamp(k, 0, 5))];
}

Chip* FieldAssistant::GetNewSimpleChip(int x, int y, Vec2 position) {
  return GetNewSimpleChip(x, y, position, RandomColourInPlay());
}

Chip* FieldAssistant::GetNewSimpleChip(int x, int y, Vec2 position, int id) {
  const std::string colour = ColourName(id);
  if (colour.empty()) {
    Log::Error("There is no simple chip of colour " + std::to_string(id));
    return nullptr;
  }
  return PlacePiece(x, y, "SimpleChip" + colour, "Chip_" + colour, position);
}

Chip* FieldAssistant::GetNewStone(int x, int y, Vec2 position) { return PlacePiece(x, y, "Stone", "Stone", position); }

Chip* FieldAssistant::GetSugarChip(int x, int y, Vec2 position) { return PlacePiece(x, y, "Sugar", "Sugar", position); }

// Only kinds marked as coloured have a template per colour, with the colour name appended to the
// content name; for the others the id is ignored, even when it is out of range.
Chip* FieldAssistant::GetNewBomb(int x, int y, const std::string& powerup, Vec2 position, int id) {
  SessionAssistant* session = SessionAssistant::main();
  const SessionAssistant::PowerUps* row = session ? session->FindPowerUp(powerup) : nullptr;
  if (row == nullptr) return nullptr;
  std::string key = row->contentName;
  if (row->color) {
    const std::string colour = ColourName(id);
    if (colour.empty()) {
      Log::Error("There is no " + powerup + " of colour " + std::to_string(id));
      return nullptr;
    }
    key += colour;
  }
  return PlacePiece(x, y, key, key, position);
}

Chip* FieldAssistant::AddPowerup(int x, int y, const std::string& powerup) {
  Slot* slot = Slot::GetSlot(x, y);
  SlotForChip* holder = slot ? slot->slotForChip.get() : nullptr;
  if (holder == nullptr) return nullptr;
  // Taken before the bomb is made, because placing the bomb puts a new chip into the slot and the
  // old one must still be reachable to be removed.
  Ref<Chip> old = holder->GetChip();
  const std::shared_ptr<LevelProfile>& profile = LevelProfile::main();
  // A piece without a colour of its own (a stone, a colourless bomb) leaves a coloured kind to chance,
  // as an empty slot does.
  const bool coloured = old && old->id >= 0 && old->id < 6;
  const int id = coloured ? old->id : !old ? Random::Range(0, profile ? profile->chipCount : 6) : RandomColourInPlay();
  Chip* bomb = GetNewBomb(x, y, powerup, holder->sceneObject()->position(), id);
  if (Chip* c = old.get()) {
    // The chip gives way to the bomb without its destroy routine: no effect, no score, no hit.
    c->destroying = true;
    // Once the bomb is placed, the old chip has lost its holder and this is skipped; otherwise the
    // cell would be marked as having no chip although the bomb stands there.
    if (c->parentSlot.get() == holder) {
      c->ParentRemove();
      if (field && field->chips.Contains(x, y)) field->chips(x, y) = -1;
    }
    c->sceneObject()->Destroy();
  }
  return bomb;
}

void FieldAssistant::AddPowerup(const std::string& powerup) {
  // Drawing among the chips not being matched is the repeated draw without its endless case (every
  // ordinary chip in a match): then nothing is turned.
  std::vector<Chip*> candidates;
  for (SimpleChip* simple : World::current().FindObjectsOfType<SimpleChip>())
    if (Chip* c = simple->chip.get(); c != nullptr && !simple->matching()) candidates.push_back(c);
  if (candidates.empty()) return;
  Chip* chosen = candidates[size_t(Random::Range(0, int(candidates.size())))];
  SlotForChip* holder = chosen->parentSlot.get();
  // The chosen chip may be outside any slot at this moment; then nothing is turned and no second
  // draw is made.
  if (holder == nullptr || !holder->slot) return;
  AddPowerup(holder->slot->x, holder->slot->y, powerup);
}
