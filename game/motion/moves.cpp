/*
 * Runs moves, radial moves and delayed calls as routines on one scene component, reached through
 * its instance. Each start function hands its argument to a private routine, which owns or shares
 * it until it finishes. A move is stepped by moving(), which turns elapsed time into a parameter
 * and lets moveTo() write every property flagged as changing. The move's fields are read through
 * the shared pointer at each step, so changes made during the motion take effect.
 */
#include "game/motion/moves.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/motion/move.h"
#include "game/motion/radial_move.h"

void Velmora_Moves::awake() {
    instance = this;
}

void Velmora_Moves::onDestroy() {
    if (instance == this) instance = nullptr;
}

// A null move yields an empty handle, so moving() can dereference its pointer without a test.
engine::RoutineHandle Velmora_Moves::startMove(std::shared_ptr<Velmora_Move> velmoraMove) {
    if (!velmoraMove) return {};
    return startRoutine(moving(std::move(velmoraMove)));
}

// Without a delay argument the call is put off to the next frame; it does not run inside this
// function.
engine::RoutineHandle Velmora_Moves::executeWithDelay(std::function<void()> func) {
    return startRoutine(delayed(std::move(func)));
}

engine::RoutineHandle Velmora_Moves::executeWithDelay(std::function<void()> func, float delay) {
    return startRoutine(delayed(std::move(func), delay));
}

engine::RoutineHandle Velmora_Moves::startRadial(std::shared_ptr<Velmora_RadialMove> m) {
    if (!m) return {};
    return startRoutine(radialMoving(std::move(m)));
}

// Each axis may have its own shaping function and falls back to the plain parameter. Nothing is
// clamped, so a curve can overshoot: from 2 to 6, a curveX value of 1.25 gives 7.
engine::Vec3 Velmora_Moves::lerpCurved(const engine::Vec3& start, const engine::Vec3& end,
                                       float par, const Velmora_Move& m) {
    const float px = m.curveX ? m.curveX(par) : par;
    const float py = m.curveY ? m.curveY(par) : par;
    const float pz = m.curveZ ? m.curveZ(par) : par;
    return {start.x + (end.x - start.x) * px, start.y + (end.y - start.y) * py,
            start.z + (end.z - start.z) * pz};
}

void Velmora_Moves::moveTo(Velmora_Move& m, float par) {
    engine::GameObject* o = m.obj.obj.get();
    // The object may be destroyed during the motion. The steps then do nothing, but the routine
    // still runs to its end and calls back.
    if (!o) return;
    engine::Transform& t = o->transform();
    const Velmora_ObjectProperties& p = m.obj;
    // Position needs both the matching type and its flag; at most one kind of position is written
    // per step.
    if (m.VelmoraMoveType == Velmora_MoveType::WORLD && m.worldPos)
        t.setPosition(lerpCurved(p.startPosition, p.endPosition, par, m));
    else if (m.VelmoraMoveType == Velmora_MoveType::LOCAL && m.localPos)
        t.setLocalPosition(lerpCurved(p.startLocalPosition, p.endLocalPosition, par, m));
    if (m.scale) t.setLocalScale(lerpCurved(p.startScale, p.endScale, par, m));

    engine::RectTransform* rect = m.VelmoraRect.rect.get();
    if (!rect) return;
    const Velmora_RectProperties& r = m.VelmoraRect;
    // Rectangle values use the parameter as it is; the per-axis curves apply to positions and
    // scale alone.
    auto lerp = [par](engine::Vec2 a, engine::Vec2 b) { return a + (b - a) * par; };
    if (m.VelmoraMoveType == Velmora_MoveType::ANCHORED && m.anchPos)
        rect->anchoredPosition = lerp(r.startPosition, r.endPosition);
    if (m.anchMin) rect->anchorMin = lerp(r.startAnchMin, r.endAnchMin);
    if (m.anchMax) rect->anchorMax = lerp(r.startAnchMax, r.endAnchMax);
    if (m.pivot) rect->pivot = lerp(r.startPivot, r.endPivot);
    if (m.size) rect->sizeDelta = lerp(r.startSize, r.endSize);
}

engine::Routine Velmora_Moves::moving(std::shared_ptr<Velmora_Move> m) {
    // With no delay nothing is awaited here, so the first step happens before the routine first
    // suspends.
    if (m->delay > 0)
        co_await (m->unscaledTime ? engine::realSeconds(m->delay) : engine::seconds(m->delay));
    // Written as a negated comparison so that a NaN duration is caught as well as zero and
    // negative ones.
    if (!(m->animTime > 0)) {
        const engine::GameObject* o = m->obj.obj.get();
        engine::Log::warning(fmt::format(
            "Velmora_Move of '{}': animTime {} is no duration; the move jumps to its end",
            o ? o->name : std::string("(no object)"), m->animTime));
    }
    float t = 0;
    moveTo(*m, 0);
    // With animTime 0.3 and frames of 0.125 s, t takes the values 0, 0.125 and 0.25, giving p of
    // 0, 0.417 and 0.833. At 0.375 the loop ends, and the step after it lands on the end.
    while (t <= m->animTime) {
        // Without a duration t / animTime would be NaN: such a move is at its end at once.
        float p = m->animTime > 0 ? t / m->animTime : 1.0f;
        if (m->curve) p = m->curve->evaluate(p);
        moveTo(*m, p);
        t += m->unscaledTime ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
        co_await engine::nextFrame();
    }
    moveTo(*m, m->curve ? m->curve->evaluate(1.0f) : 1.0f);
    // Called after the final step, so a move chained from here that re-reads its start values
    // finds the object at its destination.
    if (!m->callback.empty()) m->callback.invoke();
}

engine::Routine Velmora_Moves::delayed(std::function<void()> func) {
    co_await engine::nextFrame();
    if (func) func();
}

engine::Routine Velmora_Moves::delayed(std::function<void()> func, float delay) {
    // Counted in game time; the wait has no real-time choice as a move's delay has.
    co_await engine::seconds(delay);
    if (func) func();
}

engine::Routine Velmora_Moves::radialMoving(std::shared_ptr<Velmora_RadialMove> m) {
    float t = 0;
    if (m->delay != 0) co_await engine::seconds(m->delay);
    while (t <= m->animTime) {
        // The frame is awaited before the first placement, so unlike moving() this sets nothing at
        // parameter 0.
        co_await engine::nextFrame();
        t += engine::Time::deltaTime();
        // Time advances after the loop's test, so the last p can pass 1: with animTime 0.5 and
        // frames of 0.2 s it runs 0.4, 0.8, 1.2.
        const float p = m->animTime > 0 ? t / m->animTime : 1.0f;
        const float pa = m->curveAngle ? m->curveAngle->evaluate(p) : p;
        const float pr = m->curveRange ? m->curveRange->evaluate(p) : p;
        m->place(m->startRange + pr * (m->endRange - m->startRange),
                 m->startAngle + pa * (m->endAngle - m->startAngle));
    }
    // Follows the last pass without a wait, replacing any overshoot in the same frame. The curves
    // are not consulted, so the motion ends on the exact end range and angle.
    m->place(m->endRange, m->endAngle);
}
