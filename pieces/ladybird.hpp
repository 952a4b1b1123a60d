// The ladybird: set off, it leaves its slot and flies to the most useful piece for the level's goal,
// crushes it and bursts; mixed with another bomb it sends out a swarm that may carry the partner's kind.
#pragma once

#include <string>
#include <vector>

#include "pieces/i_bomb.hpp"

class Slot;

class Ladybird : public IBomb {
 public:
  Ladybird();

  // The slots that flying ladybirds have chosen, so that no two pick the same one.
  static std::vector<Ref<Slot>>& targetStack();
  // Ladybirds in flight; each keeps its gravity flag until it lands.
  static int& flyingCount();

  // Turns toward the target during the flight; its up axis is the heading.
  Ref<SceneObject> directionSprite;
  Ref<Slot> target;
  // The kind of bomb to leave on the target before crushing it; empty for none.
  std::string seed;
  bool targeting = false;

  // Answers "DestroyChipFunction": the flight.
  void DestroyChipFunction();
  Slot* FindTarget();
  // Crushes one cell; false when (x, y) is outside the field.
  static bool Crush(int x, int y);
  std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) override;
  // Answers "LadybirdsMix" with the partner piece.
  void LadybirdsMix(Chip* secondary);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Routine Flight();
  Routine Targeting();
  Routine MixRoutine(Ref<Chip> secondary);
  void ReleaseTarget();
  // Ends the flight's share of the session's `gravity` counter.
  void Land();
  Slot* FindBlockTarget() const;
  Slot* FindBestPiece() const;
  Slot* FindAnyPiece() const;

  // The slot it took off from; never its own target.
  Ref<Slot> home;
  bool inFlight = false;
};
