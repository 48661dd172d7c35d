#pragma once
/// One tween of an object's position, local scale and interface rectangle from start to end
/// values. Hold it in a std::shared_ptr (Velmora_Move::create): the caller, the running routine
/// and any chained callback share the one instance, and the routine reads its fields live.
///
///   auto m = Velmora_Move::create(obj);
///   m->obj.endPosition = target;
///   m->VelmoraMoveType = Velmora_MoveType::WORLD;
///   m->animTime = 0.3f;
///   m->run();
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/animation_curve.h"
#include "engine/core/routine.h"
#include "game/common/events.h"
#include "game/motion/move_type.h"
#include "game/motion/object_properties.h"
#include "game/motion/rect_properties.h"

class Velmora_Move : public std::enable_shared_from_this<Velmora_Move> {
public:
    /// Shapes the parameter of one axis of a three-component motion.
    using Curve = std::function<float(float f)>;

    Curve curveX, curveY, curveZ;
    /// Shapes the whole parameter; the last step lands on its value at 1.
    std::optional<engine::AnimationCurve> curve;
    Velmora_ObjectProperties obj;
    Velmora_RectProperties VelmoraRect;
    Velmora_MoveType VelmoraMoveType = Velmora_MoveType::NONE;
    /// At run, re-read the start values from the object (after the change flags were derived).
    bool resetStartValues = true;
    /// Seconds; must be above zero (a move without duration jumps to its end, with a log line).
    float animTime = 0;
    float delay = 0;
    /// Runs on real time, not game time: interface motion that goes on while the game stands
    /// still (time scale 0).
    bool unscaledTime = false;
    /// Called once when the motion completes; never after stop().
    Velmora_NoParam callback;

    // Which properties move; derived by run() from start and end values.
    bool worldPos = false, localPos = false, scale = false;
    bool anchPos = false, anchMin = false, anchMax = false, pivot = false, size = false;

    /// The routine most recently started for this move.
    engine::RoutineHandle action;

    /// Captures the object's current values as both start and end values. A null object makes
    /// a move that only waits and calls back.
    explicit Velmora_Move(engine::GameObject* o);
    static std::shared_ptr<Velmora_Move> create(engine::GameObject* o);

    /// Derives the flags, refreshes the start values when asked, and starts the motion on
    /// Velmora_Moves::instance; the step at parameter 0 has run when this returns.
    engine::RoutineHandle run();
    /// run() without a result, to chain from another move's callback.
    void start();
    /// Ends the running motion where it stands, without the callback.
    void stop();

private:
    void deriveFlags();
    void readStartValues();
};
