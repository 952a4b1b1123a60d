// Slots: the cells of the field that exist, with their neighbours, walls and chip holder.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/block_interface.hpp"
#include "board/jelly.hpp"
#include "board/side.hpp"
#include "platform/behaviour.hpp"
#include "platform/scene_object.hpp"
#include "session/session_assistant.hpp"

class Chip;
class SlotForChip;
class SlotGravity;
class SlotTeleport;

class Slot;

// The current field's slots by key, in the order they were registered.
class SlotRegistry {
 public:
  void Add(const std::string& key, Slot* slot);
  Slot* Find(const std::string& key) const;
  bool Contains(const std::string& key) const { return index_.count(key) != 0; }
  void Clear();
  size_t size() const { return order_.size(); }
  // The live slots in registration order (slots destroyed since are left out).
  std::vector<Slot*> Slots() const;

 private:
  std::vector<std::string> order_;
  std::unordered_map<std::string, Ref<Slot>> index_;
};

class Slot : public Behaviour {
 public:
  static SlotRegistry& all();
  // The scene object "Slots" that holds the current field's slots.
  static Ref<SceneObject>& folder();

  bool gravity = true;
  bool generator = false;
  bool teleportTarget = false;
  Ref<Jelly> jelly;
  Ref<BlockInterface> block;
  int x = 0;
  int y = 0;
  std::map<Side, Ref<Slot>> nearSlot;
  std::map<Side, bool> wallMask;
  Ref<SlotForChip> slotForChip;
  Ref<SlotGravity> slotGravity;
  Ref<SlotTeleport> slotTeleport;
  bool sugarDropSlot = false;

  std::string key() const { return std::to_string(x) + "_" + std::to_string(y); }
  static std::string Key(int x, int y) { return std::to_string(x) + "_" + std::to_string(y); }
  static std::string ObjectName(int x, int y) { return "Slot_" + std::to_string(x) + "x" + std::to_string(y); }

  // The neighbour on `side`, or none. Asking before the slot is linked is a caller error.
  Slot* operator[](Side side) const;

  static Slot* GetSlot(int x, int y);
  static Slot* FindNearSlot(int x, int y, Side side);
  // Registers every slot in the scene and links neighbours, falling directions and teleports.
  static void Initialize();
  void SetWall(Side side);

  Chip* GetChip() const;
  void SetChip(Chip* c);
  BlockInterface* GetBlock() const { return block.get(); }
  void SetBlock(BlockInterface* b) { block = b; }
  Jelly* GetJelly() const { return jelly.get(); }
  void SetJelly(Jelly* j) { jelly = j; }
  void CrushChip();
  // Scores something destroyed in this slot and shows the points over it.
  void SetScore(float s);

  // No generator's straight fall reaches this slot.
  bool GetShadow() const;
  // A chip waits up the chain of slots that feed this one.
  bool GetChipShadow() const;

 protected:
  void Awake() override;

 private:
  void Cut(Side side);
};

// The chip holder of a slot. Holder and chip point to each other.
class SlotForChip : public Behaviour {
 public:
  Ref<Chip> chip;
  Ref<Slot> slot;

  Slot* operator[](Side side) const { return slot ? (*slot)[side] : nullptr; }
  Chip* GetChip() const { return chip.get(); }
  void SetChip(Chip* c);
  void CrushChip();

  std::optional<SessionAssistant::Solution> MatchAnaliz();
  std::optional<SessionAssistant::Solution> MatchSquareAnaliz();

 protected:
  void Awake() override;
};
