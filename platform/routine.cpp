// Routine frames and the waits they suspend on; the world resumes them.
#include "platform/routine.hpp"

#include <exception>
#include <string>

#include "platform/log.hpp"
#include "platform/world.hpp"

namespace {
// The waits' await_suspend functions record in the running routine's state which coroutine to
// resume and what it waits for. Bodies awaited inline share their caller's state and hand control
// back through FinalAwaiter. This relies on the world's runningRoutine being set while a body
// runs.
RoutineState* Running() {
  RoutineState* state = World::current().runningRoutine();
  if (state == nullptr) Log::Error("A routine waited outside of a started routine; it will never resume");
  return state;
}

void Suspend(std::coroutine_handle<> h, WaitKind kind, double remaining = 0, std::function<bool()> pred = {}) {
  RoutineState* state = Running();
  if (state == nullptr) return;
  // This is the innermost suspended body, which may be an inline child and not the state's top.
  state->resumePoint = h;
  state->wait = kind;
  state->remaining = remaining;
  state->predicate = std::move(pred);
  state->waitFrame = World::current().time().frameCount;
}
}  // namespace

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
  // A failed routine ends its whole chain: the scheduler frees it from the top.
  if (h.promise().continuation && !h.promise().failed) return h.promise().continuation;
  // With nothing to continue, control returns to whoever resumed the coroutine.
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  // This runs before the final suspend, so FinalAwaiter sees the flag and does not resume the
  // parent.
  failed = true;
  if (RoutineState* state = World::current().runningRoutine()) state->stopRequested = true;
  try {
    // Rethrowing the current exception lets the handlers below tell its type.
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("A routine failed and was ended: ") + e.what());
  } catch (...) {
    Log::Error("A routine failed and was ended");
  }
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

bool RoutineHandle::running() const {
  auto s = state_.lock();
  return s && !s->finished;
}

bool RoutineHandle::Awaiter::await_ready() const noexcept {
  auto s = target.lock();
  // An expired state counts as ended, so awaiting an empty handle goes on at once.
  return !s || s->finished;
}

void RoutineHandle::Awaiter::await_suspend(std::coroutine_handle<> h) {
  Suspend(h, WaitKind::Routine);
  // Suspend may have found no running routine, hence the second check.
  if (RoutineState* state = World::current().runningRoutine()) state->awaited = target;
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const { Suspend(h, WaitKind::NextFrame); }
void WaitForSeconds::await_suspend(std::coroutine_handle<> h) const { Suspend(h, WaitKind::Seconds, seconds); }
void WaitForUnscaledSeconds::await_suspend(std::coroutine_handle<> h) const {
  Suspend(h, WaitKind::UnscaledSeconds, seconds);
}
void WaitUntil::await_suspend(std::coroutine_handle<> h) const { Suspend(h, WaitKind::Until, 0, predicate); }
void WaitWhile::await_suspend(std::coroutine_handle<> h) const { Suspend(h, WaitKind::While, 0, predicate); }
