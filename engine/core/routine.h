#pragma once
/// Routines: C++20 coroutines run by the scene's scheduler, the timers of the game.
///   Routine blink() { for (;;) { toggle(); co_await seconds(0.5f); } }
///   auto handle = startRoutine(blink());
/// The first step runs inside startRoutine. A routine may co_await another Routine, which runs
/// as a sub-step. A routine ends when it returns, when its handle stops it, or when its owning
/// component is destroyed or its object deactivated.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/coroutine_compat.h"

namespace engine {

class Component;
class RoutineScheduler;
struct RoutineState;

class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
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
    explicit Routine(Handle h) : _h(h) {}
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    ~Routine() { reset(); }
    explicit operator bool() const { return static_cast<bool>(_h); }

    // Awaiting a routine runs it as a sub-step of the awaiting one.
    bool await_ready() const noexcept { return !_h || _h.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

    Handle release() { return std::exchange(_h, {}); }

private:
    void reset() {
        if (_h) _h.destroy();
        _h = {};
    }
    Handle _h;
};

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame };

struct RoutineState {
    std::uint64_t id = 0;
    Routine::Handle root;
    Routine::Handle leaf;  // the innermost suspended coroutine, resumed when the wait is over
    Component* owner = nullptr;
    WaitKind wait = WaitKind::None;
    std::uint64_t waitFrame = 0;
    double wakeTime = 0;
    bool done = false;
    RoutineScheduler* scheduler = nullptr;
    ~RoutineState();
};

/// Handle to a running routine; copyable, stays valid (and reads as stopped) after it ends.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(RoutineScheduler* s, std::uint64_t id) : _scheduler(s), _id(id) {}
    bool running() const;
    void stop();
    explicit operator bool() const { return running(); }
    std::uint64_t id() const { return _id; }

private:
    RoutineScheduler* _scheduler = nullptr;
    std::uint64_t _id = 0;
};

struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

/// Resumes on the next frame's routine pass, never in the frame that suspended.
inline WaitAwaiter nextFrame() {
    return {WaitKind::NextFrame};
}
/// Resumes once `t` seconds of scaled game time have passed (at the earliest the next frame).
inline WaitAwaiter seconds(float t) {
    return {WaitKind::GameSeconds, t};
}
/// Resumes once `t` seconds of unscaled real time have passed.
inline WaitAwaiter realSeconds(float t) {
    return {WaitKind::RealSeconds, t};
}
/// Resumes at the end of this frame, after rendering.
inline WaitAwaiter endOfFrame() {
    return {WaitKind::EndOfFrame};
}

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Runs the routine's first step now; owner may be null for a free routine.
    RoutineHandle start(Routine routine, Component* owner);
    bool running(std::uint64_t id) const;
    void stop(std::uint64_t id);
    void stopAll(Component* owner);
    void stopEverything();

    /// Resumes routines whose wait is over (frame step 4).
    void resumeWaiting(std::uint64_t frame, double gameTime, double realTime);
    /// Resumes end-of-frame routines (frame step 7).
    void resumeEndOfFrame();

    std::size_t count() const;
    std::uint64_t frame() const { return _frame; }
    double gameTime() const { return _gameTime; }
    double realTime() const { return _realTime; }
    void setClock(std::uint64_t frame, double gameTime, double realTime) {
        _frame = frame;
        _gameTime = gameTime;
        _realTime = realTime;
    }

private:
    void resume(RoutineState& s);
    void sweep();
    std::vector<std::unique_ptr<RoutineState>> _states;
    std::uint64_t _nextId = 1;
    std::uint64_t _frame = 0;
    double _gameTime = 0;
    double _realTime = 0;
    int _running = 0;  // nesting of resume calls; finished states are only freed at depth 0
};

}  // namespace engine
