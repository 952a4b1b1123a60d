// The event system behaviour and the pointer-over-interface queries.
#include "platform/event_system.hpp"

#include "platform/input.hpp"
#include "platform/ui/ui_system.hpp"

// Runs the interface's pointer handling on every Update and answers pointer queries from the
// current input state.
EventSystem* EventSystem::current() {
  for (EventSystem* e : World::current().FindObjectsOfType<EventSystem>())
    if (e->isActiveAndEnabled()) return e;
  return nullptr;
}

bool EventSystem::IsPointerOverUI(int64_t pointerId) {
  const InputState& in = Input::state();
  // Any negative id means the mouse, not just -1.
  if (pointerId < 0) return ::IsPointOverUI(in.mousePosition());
  for (const Touch& t : in.touches())
    if (t.fingerId == pointerId) return ::IsPointOverUI(t.position);
  return false;
}

// Without the leading colons this would call itself forever.
bool EventSystem::IsPointOverUI(Vec2 screen) { return ::IsPointOverUI(screen); }

void EventSystem::Update() { UpdateUI(); }
