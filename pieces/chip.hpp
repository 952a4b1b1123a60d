// The part common to every piece that sits in a slot: identity, motion toward its holder, match and danger queries.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "board/side.hpp"
#include "platform/behaviour.hpp"
#include "platform/math.hpp"

class Animation;
class SceneObject;
class SlotForChip;

class Chip : public Behaviour {
 public:
  // A point of the spring motion; z of exactly -1 means there is none.
  struct RestPoint {
    float x = 0;
    float y = 0;
    float z = -1;
    Vec2 xy() const { return {x, y}; }
  };

  Chip();

  Ref<SlotForChip> parentSlot;
  std::string chipType = "None";
  int id = 0;
  int powerId = 0;
  bool move = false;
  bool destroyable = true;
  int movementID = 0;
  bool can_move = true;
  Vec2 impulse;
  RestPoint impulsParent;
  Vec2 moveVector;
  bool destroying = false;
  float velocity = 0;
  float acceleration = 20;
  static constexpr float velocityLimit = 17;
  Ref<Animation> anim;
  Vec2 lastPosition;
  Vec2 zVector;

  static const std::array<const char*, 6>& chipTypes();
  static const std::array<Color, 6>& colors();

  // Mirrors the session's `gravity` counter: a change of the flag raises or lowers it by one.
  bool gravity() const { return mGravity; }
  void set_gravity(bool value);

  // Starts destroying the piece: its type behaviour answers "DestroyChipFunction" with its own routine.
  // A piece under a block hits the block instead and stays.
  void DestroyChip();
  bool IsMatcheble() const;
  // The gain of destroying this piece under the current level goal.
  int GetPotencial();
  // The base value of a power class.
  static int GetPotencial(int i);
  // Adds every piece that destroying this one would destroy, this one included, and returns `stack`.
  std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack);
  void OnHit();
  // Leaves the holder: clears the holder's chip, then this chip's holder.
  void ParentRemove();
  // Removes the piece without its type's destroy routine: it shrinks and goes.
  void HideChip(bool collection);
  void Minimize();
  // Credits scoreC x s points (rounded half to even) and shows them.
  void SetScore(float s);
  // Flashes as a hint until the session's next event.
  void Flashing(int eventCount);

  // The default swap action: swaps the chip with the one next to it on `side`.
  static void Swap(Chip* chip, Side side);

  // The static swap action that input calls with (chip, side); the control sets it to Chip::Swap when it
  // wakes, and boosters replace it for a while.
  using SwapAction = std::function<void(Chip*, Side)>;
  static SwapAction& swapAction();
  // The swap animation (a, b, force) that Chip::Swap asks for; the animation controller fills it when it
  // wakes. Empty until then, and Swap does nothing.
  using SwapTwoItemAction = std::function<void(Chip*, Chip*, bool)>;
  static SwapTwoItemAction& swapTwoItem();

 protected:
  void Awake() override;
  void OnDisable() override;
  void Update() override;

 private:
  void SpringMotion(SlotForChip* holder);
  void FallingMotion(SlotForChip* holder);
  // Moves to the world point `p`; at the holder's exact position the chip sits at its holder's origin,
  // so that the holder sees the two positions equal.
  void PlaceAt(Vec2 p, SlotForChip* holder);
  Routine Minimizing();
  Routine HideChipRoutine();
  Routine FlashingRoutine(int eventCount);

  bool mGravity = false;
};
