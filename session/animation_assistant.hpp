// The swap animation with its match check and play-back, the instant exchange, teleports and the
// explosion push.
#pragma once

#include "platform/behaviour.hpp"
#include "platform/math.hpp"

class Chip;
class Slot;

class AnimationAssistant : public Behaviour {
 public:
  static AnimationAssistant* main();

  float swapDuration = 0.2f;
  bool swaping = false;
  bool iteraction = false;

  // Starts the swap routine when the session is playing; `force` keeps the exchange without a match.
  void SwapTwoItem(Chip* a, Chip* b, bool force);
  // Exchanges the holders of two chips at once; the chips travel there on their own.
  void SwapTwoItemNow(Chip* a, Chip* b);
  // Shrinks the chip away, moves it into `target` and grows it back there.
  void TeleportChip(Chip* chip, Slot* target);
  // Pushes every chip within `radius` of `center` away from it, harder the nearer it is.
  void Explode(Vec2 center, float radius, float force);

  // The easing of the swap arcs.
  static float EaseInOutQuad(float t) { return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t; }

 protected:
  void Awake() override;

 private:
  Routine SwapTwoItemRoutine(Ref<Chip> a, Ref<Chip> b, bool force);
  Routine TeleportChipRoutine(Ref<Chip> chip, Ref<Slot> target);
  // A chip vanished mid-swap: nothing is exchanged and nothing is charged.
  void AbandonSwap();
};
