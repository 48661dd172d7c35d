#pragma once
/// The scene's one tween host: every move, delayed call and radial move of the game runs as a
/// routine on this component and ends with it. Delayed calls are the game flow's timers.
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/core/single.h"

class Velmora_Move;
class Velmora_RadialMove;

class Velmora_Moves : public engine::Component {
public:
    static inline engine::Single<Velmora_Moves> instance;

    /// Runs the move with its fields exactly as set (no flags derived, nothing re-read).
    engine::RoutineHandle startMove(std::shared_ptr<Velmora_Move> velmoraMove);
    /// Calls func on the next frame, never in the frame it was asked in. A Velmora_NoParam passed
    /// as func is copied: the handlers it holds now are the ones called.
    engine::RoutineHandle executeWithDelay(std::function<void()> func);
    /// Calls func once `delay` seconds of game time have passed (at the earliest next frame).
    engine::RoutineHandle executeWithDelay(std::function<void()> func, float delay);
    engine::RoutineHandle startRadial(std::shared_ptr<Velmora_RadialMove> m);

    /// Places the move's object at parameter par (0 start, 1 end; others extrapolate).
    static void moveTo(Velmora_Move& velmoraMove, float par);
    /// start + (end - start) * par per axis, par shaped first by that axis's curve when set.
    static engine::Vec3 lerpCurved(const engine::Vec3& start, const engine::Vec3& end, float par,
                                   const Velmora_Move& velmoraMove);

protected:
    void awake() override;
    void onDestroy() override;

private:
    static engine::Routine moving(std::shared_ptr<Velmora_Move> velmoraMove);
    static engine::Routine delayed(std::function<void()> func);
    static engine::Routine delayed(std::function<void()> func, float delay);
    static engine::Routine radialMoving(std::shared_ptr<Velmora_RadialMove> move);
};
