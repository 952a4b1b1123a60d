// Routines: C++20 coroutines that run across frames, owned by a behaviour and resumed by the world.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

class Behaviour;
struct RoutineState;

// The return type of a routine body. Bodies are member or free functions taking arguments by
// value. A Routine does nothing until it is started (Behaviour::StartRoutine) or awaited inline
// by another routine (`co_await Body();`), in which case it runs as part of the caller.
class Routine {
 public:
  struct promise_type {
    std::coroutine_handle<> continuation;  // the routine awaiting this one inline
    bool failed = false;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(handle_); }
  Handle release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

  // Awaiting a routine runs it inline: the caller resumes when it ends.
  struct InlineAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
      child.promise().continuation = parent;
      return child;
    }
    void await_resume() const noexcept {}
  };
  InlineAwaiter operator co_await() & noexcept { return {handle_}; }
  InlineAwaiter operator co_await() && noexcept { return {handle_}; }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// A started routine, as its owner and others see it. Reads as not running once it has ended or
// been stopped, and awaiting it waits for that.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}
  bool running() const;
  const std::weak_ptr<RoutineState>& state() const { return state_; }

  struct Awaiter {
    std::weak_ptr<RoutineState> target;
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const { return {state_}; }

 private:
  std::weak_ptr<RoutineState> state_;
};

enum class WaitKind { None, NextFrame, Seconds, UnscaledSeconds, Until, While, Routine };

// Wait until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Wait this many seconds of game time (stands still while the time scale is 0).
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Wait this many seconds of real time, whatever the time scale.
struct WaitForUnscaledSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Wait until the predicate holds; goes on at once when it already does. Checked once a frame.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Wait while the predicate holds; goes on at once when it does not.
struct WaitWhile {
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate(); }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// The scheduler's record of one started routine.
struct RoutineState {
  Routine::Handle top;
  Behaviour* owner = nullptr;
  std::coroutine_handle<> resumePoint;
  WaitKind wait = WaitKind::None;
  double remaining = 0;
  std::function<bool()> predicate;
  std::weak_ptr<RoutineState> awaited;
  uint64_t waitFrame = 0;  // the frame in which the wait began; it is first checked the frame after
  bool running = false;
  bool finished = false;
  bool stopRequested = false;
};
