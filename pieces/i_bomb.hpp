// What every bomb shares: its animation player, the event it was born in, and the guard that keeps it
// from going off in that event.
#pragma once

#include <string>

#include "pieces/chip_type_behaviour.hpp"
#include "platform/math.hpp"

class Animation;
class SceneObject;

// The common base of every bomb kind; the level-end bonus finds all bombs on the field through it.
class IBomb : public ChipTypeBehaviour {
 public:
  // The session's event count when the bomb woke.
  int birth = 0;
  Ref<Animation> anim;

 protected:
  void Awake() override;

  // The birth guard that every destroy routine starts with: a bomb made in the session's current event
  // (by a match, a mix step, a booster) stays on the field and may be set off once the count moves on.
  // True when the bomb refused.
  bool RefuseInEventOfBirth();
  // Ends once the bomb's own animation has stopped.
  Routine WaitForAnimation();
  // The opening every mix shares: the bomb is busy and out of reach of its own blasts, the session counts
  // an event, and the effect `key` plays at the bomb. Returns the effect. Needs the bomb's chip.
  SceneObject* OpenMix(const std::string& key);
  // The cell of the bomb's holder; false when it has none.
  bool HolderCell(int& x, int& y) const;

  // One more session event, when there is a session.
  static void CountEvent();
  // Scores and destroys the chip of cell (x, y), if there is one, and returns it.
  static Chip* CrushChipIn(int x, int y);
  // The explosion push of the animation controller, when there is one.
  static void Explode(Vec2 center, float radius, float force);
  // A copy of the effect template `key` at `position`, under the field so that it goes with it.
  static SceneObject* SpawnEffect(const std::string& key, Vec2 position);
};
