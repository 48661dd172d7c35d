/*
 * Runs each countdown as its own routine with its own live flag; a new start replaces only the
 * stored handle and flag, so an earlier countdown runs on.
 */
#include "game/ui/clock.h"

#include "engine/core/time.h"

void Velmora_Clock::awake() {
    Instance = this;
}

void Velmora_Clock::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void Velmora_Clock::startTimer(float time, Tick onTimeChanged) {
    _latestLive = std::make_shared<bool>(true);
    routine = startRoutine(ticking(time, std::move(onTimeChanged), _latestLive));
}

void Velmora_Clock::startTimer(float time) {
    startTimer(time, [this](float elapsed) { onTick.invoke(elapsed); });
}

void Velmora_Clock::stopTimer() {
    if (_latestLive) *_latestLive = false;
    routine.stop();
}

engine::Routine Velmora_Clock::ticking(float time, Tick tick, std::shared_ptr<bool> live) {
    float elapsed = 0;
    while (elapsed < time) {
        co_await engine::nextFrame();
        elapsed += engine::Time::deltaTime();
        if (tick) tick(elapsed);
        if (!*live) co_return;
    }
    // With time 1 and frames of 0.4 the ticks are 0.4, 0.8, 1.2 and finally 1.
    if (tick) tick(time);
}
