// What the boosters with a page of their own share: the figure that plays the booster out on the
// field, picking a slot by a press, and the way back to the field.
#pragma once

#include "platform/behaviour.hpp"
#include "platform/math.hpp"

class Animation;
class Slot;

class BoosterPage : public Behaviour {
 protected:
  // `stopsSwaps`: the player's swaps are off while the page shows, since a press picks the slot.
  explicit BoosterPage(bool stopsSwaps) : stopsSwaps_(stopsSwaps) {}

  // The animation player of the booster's figure (the spoon, the finger, the hand).
  virtual Animation* Figure() const = 0;
  // Plays the booster out; runs from the page's showing until it is done or the page goes.
  virtual Routine Play() = 0;

  void OnEnable() override;
  void OnDisable() override;

  void ShowFigureAt(Vec2 position, float rotation = 0);
  void HideFigure();
  // Waits for presses until the slot under one is taken by `accepts`; that slot is then `picked`. The
  // last picked slot is kept until the next press.
  Routine PickSlot(bool (*accepts)(const Slot& slot));
  // Page switches wait while the booster plays out on the field.
  void HoldPages();
  // Waits while the figure's clip plays, hides the figure, lets page switches go on and shows the field.
  Routine Finish();

  Ref<Slot> picked;

 private:
  void ReleasePages();
  const bool stopsSwaps_;
  bool holdingPages_ = false;
};
