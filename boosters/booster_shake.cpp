// The shaker booster.
#include "boosters/booster_shake.hpp"

#include "boosters/booster_steps.hpp"
#include "platform/world.hpp"
#include "session/session_assistant.hpp"

namespace {
struct ShakeState {
  bool busy = false;
};
}  // namespace

bool& BoosterShake::busy() { return World::current().statics<ShakeState>().busy; }

BoosterShake::BoosterShake() { OnMessage("BoosterActivate", &BoosterShake::BoosterActivate); }

void BoosterShake::BoosterActivate() {
  if (!busy()) StartRoutine(Shake());
}

void BoosterShake::OnDisable() {
  // A shake cut short with its button (the level left under it) must not block the shaker for good.
  if (shaking_) busy() = false;
  shaking_ = false;
}

Routine BoosterShake::Shake() {
  busy() = true;
  shaking_ = true;
  co_await BoosterSteps::WaitForCalm(0.1f);
  if (SessionAssistant* session = SessionAssistant::main()) {
    // The shuffle is the session's own, so that it is never left half done with the field stopped.
    co_await session->StartRoutine(session->Shuffle(true));
    BoosterSteps::Spend("shaker");
  }
  busy() = false;
  shaking_ = false;
}
