#pragma once
// Routines: C++20 coroutines run by the engine. Starting one runs its first step inside the
// starting call; afterwards the engine resumes it once a frame when its wait is over.
//
//   Routine Blink() {
//     for (;;) { Toggle(); co_await Seconds{0.5f}; }
//   }
//   auto h = StartRoutine(Blink());
#include <coroutine>
#include <functional>
#include <memory>

class Behaviour;

struct RoutineState {
  enum class Wait { None, NextFrame, GameTime, RealTime, Until } wait = Wait::None;
  double until = 0;
  long frame = 0;  // frame in which the wait began
  std::function<bool()> ready;
  std::coroutine_handle<> handle;
  Behaviour* owner = nullptr;
  bool running = false;
  bool finished = false;
  ~RoutineState();
};

class Routine {
 public:
  struct promise_type {
    std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&&) = delete;
  ~Routine() {
    if (h_) h_.destroy();  // never started
  }
  // Hands the coroutine over to the engine.
  std::coroutine_handle<promise_type> release() {
    auto h = h_;
    h_ = {};
    return h;
  }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
  std::coroutine_handle<promise_type> h_;
};

// What StartRoutine gives back; safe to stop or test after the routine has ended.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : s_(std::move(s)) {}
  bool IsRunning() const { return s_ && !s_->finished; }
  explicit operator bool() const { return IsRunning(); }
  const std::shared_ptr<RoutineState>& state() const { return s_; }
  // Waiting on a handle resumes once that routine has ended.
  bool await_ready() const noexcept { return !IsRunning(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    auto other = s_;
    auto& st = *h.promise().state;
    st.wait = RoutineState::Wait::Until;
    st.ready = [other] { return other->finished; };
  }
  void await_resume() const noexcept {}

 private:
  std::shared_ptr<RoutineState> s_;
};

namespace routine_detail {
void Suspend(RoutineState& st, RoutineState::Wait w, double amount);
}

// Resume in the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    routine_detail::Suspend(*h.promise().state, RoutineState::Wait::NextFrame, 0);
  }
  void await_resume() const noexcept {}
};

// Resume once this many seconds of game time have passed (stands still at time scale 0).
struct Seconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    routine_detail::Suspend(*h.promise().state, RoutineState::Wait::GameTime, seconds);
  }
  void await_resume() const noexcept {}
};

// Resume once this many seconds of real time have passed.
struct RealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    routine_detail::Suspend(*h.promise().state, RoutineState::Wait::RealTime, seconds);
  }
  void await_resume() const noexcept {}
};

// Resume in the first frame in which the condition holds (checked once a frame).
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    auto& st = *h.promise().state;
    routine_detail::Suspend(st, RoutineState::Wait::Until, 0);
    st.ready = condition;
  }
  void await_resume() const noexcept {}
};

// The result of work done elsewhere (another thread), delivered on the main thread.
// Producer: keep the shared_ptr, fill `result`, then set `done` (on the main thread, e.g. from
// MainThread::Post). Consumer: `auto r = co_await op;`.
template <class T>
struct AsyncResult {
  bool done = false;
  T result{};
};

template <class T>
struct AsyncOp {
  std::shared_ptr<AsyncResult<T>> shared = std::make_shared<AsyncResult<T>>();
  bool await_ready() const noexcept { return shared->done; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    auto s = shared;
    auto& st = *h.promise().state;
    routine_detail::Suspend(st, RoutineState::Wait::Until, 0);
    st.ready = [s] { return s->done; };
  }
  T await_resume() const { return shared->result; }
};
