/*
 * Converts between world positions and a range and angle about the anchor. The constructor,
 * setStart and setEnd measure the two ends, start hands the move to the shared Velmora_Moves, and
 * place turns a range and angle back into a position. Call setDirection after setStart and setEnd,
 * since each of them replaces an angle it compared.
 */
#include "game/motion/radial_move.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/log.h"
#include "game/common/vector_extentions.h"
#include "game/motion/moves.h"

Velmora_RadialMove::Velmora_RadialMove(engine::GameObject* o, engine::GameObject* a)
    : obj(o), anchor(a) {
    if (!o) return;
    const engine::Vec2 d = offsetFromAnchor(o->transform().position());
    startRange = endRange = glm::length(d);
    startAngle = endAngle = angleOf(d);
}

std::shared_ptr<Velmora_RadialMove> Velmora_RadialMove::create(engine::GameObject* o,
                                                               engine::GameObject* a) {
    return std::make_shared<Velmora_RadialMove>(o, a);
}

engine::Vec2 Velmora_RadialMove::offsetFromAnchor(const engine::Vec3& point) const {
    // Without an anchor the offset is measured from the world origin.
    const engine::Vec3 origin = anchor ? anchor->transform().position() : engine::Vec3(0);
    return {point.x - origin.x, point.y - origin.y};
}

float Velmora_RadialMove::angleOf(const engine::Vec2& offset) {
    float a = std::atan2(-offset.y, offset.x);
    // A tiny negative angle such as -1e-9 plus 2pi rounds to 2pi itself in float, so the next line
    // folds it to 0 to keep the range half open.
    if (a < 0) a += glm::two_pi<float>();
    return a < glm::two_pi<float>() ? a : 0.0f;
}

void Velmora_RadialMove::setStart(const engine::Vec3& end) {
    const engine::Vec2 d = offsetFromAnchor(end);
    startRange = glm::length(d);
    startAngle = angleOf(d);
}

void Velmora_RadialMove::setEnd(const engine::Vec3& end) {
    const engine::Vec2 d = offsetFromAnchor(end);
    endRange = glm::length(d);
    endAngle = angleOf(d);
}

void Velmora_RadialMove::setDirection(Velmora_RotationDirection d) {
    direction = d;
    // With start 1 and end 2, counterclockwise makes the end 2 - 6.28 = -4.28. Equal angles stay
    // equal, so this never makes a full turn, and repeating the call changes nothing.
    if (d == Velmora_RotationDirection::CounterClockwise && startAngle < endAngle)
        endAngle -= glm::two_pi<float>();
    if (d == Velmora_RotationDirection::Clockwise && startAngle > endAngle)
        endAngle += glm::two_pi<float>();
}

engine::RoutineHandle Velmora_RadialMove::start() {
    // lock() gives null when no shared_ptr holds the move, where shared_from_this() would throw.
    std::shared_ptr<Velmora_RadialMove> self = weak_from_this().lock();
    if (!self) {
        engine::Log::error(
            "Velmora_RadialMove: start() needs a move held by a std::shared_ptr (create)");
        return {};
    }
    if (!Velmora_Moves::instance) {
        engine::Log::error(
            "Velmora_RadialMove: no Velmora_Moves in the scene; the move does not run");
        return {};
    }
    return Velmora_Moves::instance->startRadial(std::move(self));
}

void Velmora_RadialMove::place(float range, float angle) {
    engine::GameObject* o = obj.get();
    engine::GameObject* a = anchor.get();
    if (!o || !a) return;
    const engine::Vec3 p =
        a->transform().position() + Velmora_VectorExtentions::CreateVector3(range, angle);
    o->transform().setPosition({p.x, p.y, 0.0f});
}
