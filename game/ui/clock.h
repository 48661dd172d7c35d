#pragma once
/// Countdowns of the game scene (the bonus timer, the continue countdown) as routines that
/// report the elapsed seconds every frame and, at the end, exactly the requested length.
/// Only the countdown started last can be stopped.
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/single.h"
#include "game/common/events.h"

class Velmora_Clock : public engine::Component {
public:
    using Tick = std::function<void(float elapsed)>;

    static inline engine::Single<Velmora_Clock> Instance;
    /// Receiver of the countdowns started without one of their own.
    Velmora_SendFloat onTick;
    /// The countdown started last.
    engine::RoutineHandle routine;

    /// Ticks once a frame with the elapsed game time, then once with exactly `time`; a `time`
    /// of 0 or less ticks `time` at once.
    void startTimer(float time, Tick onTimeChanged);
    void startTimer(float time);
    void stopTimer();

protected:
    void awake() override;
    void onDestroy() override;

private:
    engine::Routine ticking(float time, Tick tick, std::shared_ptr<bool> live);
    // Cleared by stopTimer, so a receiver that stops its own countdown gets no further tick
    // from it in the same frame.
    std::shared_ptr<bool> _latestLive;
};
