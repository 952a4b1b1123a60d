// The weed illness: weed that the player leaves alone spreads by one cell after each successful swap.
#include "board/weed.hpp"
#include "platform/wait_for.hpp"
#include "session/session_assistant.hpp"

Routine SessionAssistant::IllnessRoutine() {
  Weed::lastWeedCrush() = swapEvent;
  Weed::seed() = 0;
  int seen = swapEvent;
  co_await WaitForSeconds{1};
  while (!Weed::all().empty()) {
    // The swap count only grows, so once past `seen` it stays there.
    while (swapEvent <= seen) co_await NextFrame{};
    co_await WaitForSeconds{0.1f};
    seen = swapEvent;
    co_await Utils::WaitFor([this] { return CanIWait(); }, 0.1f);
    // Each swap since the last growth that crushed no weed adds a cell to grow.
    if (Weed::lastWeedCrush() < swapEvent) {
      Weed::seed() += swapEvent - Weed::lastWeedCrush();
      Weed::lastWeedCrush() = swapEvent;
    }
    Weed::Grow();
  }
}
