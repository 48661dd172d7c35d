/*
 * Runs coroutines step by step: start takes over the frame and resumes it until its first wait,
 * and the two passes resume it later when that wait is over. An awaiter records the innermost
 * coroutine and its wake condition in the shared RoutineState. Ending or stopping just sets done;
 * the frame is destroyed by a later sweep, once no resume is on the stack.
 */
#include "engine/core/routine.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    // A finished sub-step passes control straight to its parent. A root has no continuation, and a
    // routine already stopped or failed must not go on into its parent, so both return to the
    // scheduler.
    if (p.continuation && p.state && !p.state->done) return p.continuation;
    if (p.state) p.state->done = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(fmt::format("routine stopped by exception: {}", e.what()));
    } catch (...) {
        Log::error("routine stopped by unknown exception");
    }
    if (state) state->done = true;  // the whole routine ends, parents included
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    auto& child = _h.promise();
    // The sub-step needs the shared state before it runs, because WaitAwaiter uses it without a
    // null check. Returning its handle starts it at once, within the same resume.
    child.state = parent.promise().state;
    child.continuation = parent;
    if (child.state) child.state->leaf = _h;
    return _h;
}

void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
    RoutineState* s = h.promise().state;
    s->leaf = h;
    s->wait = kind;
    s->waitFrame = s->scheduler->frame();
    // The wait counts from the clock at suspension: at game time 10.0, 0.5 seconds gives 10.5. If
    // the pass arrives at 10.52, the next such wait ends at 11.02.
    if (kind == WaitKind::GameSeconds) s->wakeTime = s->scheduler->gameTime() + seconds;
    if (kind == WaitKind::RealSeconds) s->wakeTime = s->scheduler->realTime() + seconds;
}

RoutineState::~RoutineState() {
    // Destroying the root also destroys the Routine objects living in its frame, and with them any
    // suspended sub-steps.
    if (root) root.destroy();
}

bool RoutineHandle::running() const {
    return _scheduler && _scheduler->running(_id);
}

void RoutineHandle::stop() {
    if (_scheduler) _scheduler->stop(_id);
}

RoutineScheduler::~RoutineScheduler() {
    stopEverything();
}

RoutineHandle RoutineScheduler::start(Routine routine, Component* owner) {
    if (!routine) return {};
    auto state = std::make_unique<RoutineState>();
    state->id = _nextId++;
    state->root = routine.release();
    state->leaf = state->root;
    state->owner = owner;
    state->scheduler = this;
    state->root.promise().state = state.get();
    if (owner) ++owner->_routineCount;
    RoutineState& s = *state;
    _states.push_back(std::move(state));
    // The state is heap-allocated, so `s` survives if the first step starts more routines and
    // _states grows. resume does not sweep, so s.id is readable even if the routine has already
    // ended.
    resume(s);
    return {this, s.id};
}

void RoutineScheduler::resume(RoutineState& s) {
    s.wait = WaitKind::None;
    ++_running;
    s.leaf.resume();
    --_running;
    // stop and stopAll clear owner when they adjust the count, so a routine stopped during its own
    // step is not subtracted twice.
    if (s.done && s.owner) {
        --s.owner->_routineCount;
        s.owner = nullptr;
    }
}

bool RoutineScheduler::running(std::uint64_t id) const {
    for (const auto& s : _states)
        if (s->id == id) return !s->done;
    return false;
}

void RoutineScheduler::stop(std::uint64_t id) {
    for (auto& s : _states) {
        if (s->id == id && !s->done) {
            s->done = true;
            if (s->owner) --s->owner->_routineCount;
            s->owner = nullptr;
        }
    }
    // A routine may stop itself. Its frame must then outlive the current step, so freeing waits
    // for a sweep at depth 0.
    if (_running == 0) sweep();
}

void RoutineScheduler::stopAll(Component* owner) {
    if (!owner || owner->_routineCount == 0) return;
    for (auto& s : _states) {
        if (s->owner == owner) {
            s->done = true;
            s->owner = nullptr;
        }
    }
    owner->_routineCount = 0;
    if (_running == 0) sweep();
}

void RoutineScheduler::stopEverything() {
    for (auto& s : _states) {
        if (s->owner) --s->owner->_routineCount;
        s->owner = nullptr;
        s->done = true;
    }
    if (_running == 0) _states.clear();
}

void RoutineScheduler::resumeWaiting(std::uint64_t frame, double gameTime, double realTime) {
    setClock(frame, gameTime, realTime);
    ++_running;  // routines started here are appended and looked at in this same pass
    // Indexing is needed because a resumed routine may append to _states, which would invalidate
    // iterators.
    for (std::size_t i = 0; i < _states.size(); ++i) {
        RoutineState& s = *_states[i];
        // A wait begun at frame 7 is first considered at frame 8, even for zero seconds.
        if (s.done || s.waitFrame >= frame) continue;
        const bool ready = (s.wait == WaitKind::NextFrame) ||
                           (s.wait == WaitKind::GameSeconds && gameTime >= s.wakeTime) ||
                           (s.wait == WaitKind::RealSeconds && realTime >= s.wakeTime);
        if (ready) resume(s);
    }
    --_running;
    sweep();
}

void RoutineScheduler::resumeEndOfFrame() {
    ++_running;
    for (std::size_t i = 0; i < _states.size(); ++i) {
        RoutineState& s = *_states[i];
        // A routine that waits for the end of frame again is already behind the index and runs in
        // the next pass; one started during this pass is appended and can still run in it.
        if (!s.done && s.wait == WaitKind::EndOfFrame) resume(s);
    }
    --_running;
    sweep();
}

void RoutineScheduler::sweep() {
    if (_running != 0) return;
    std::erase_if(_states, [](const std::unique_ptr<RoutineState>& s) { return s->done; });
}

std::size_t RoutineScheduler::count() const {
    return static_cast<std::size_t>(
        std::count_if(_states.begin(), _states.end(), [](const auto& s) { return !s->done; }));
}

}  // namespace engine
