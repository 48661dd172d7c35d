/*
 * Prepares a tween and hands it to Velmora_Moves, which plays it. The constructor captures the
 * object's present values as both start and end, the caller changes the end values it wants, and
 * run() flags what differs, refreshes the starts and leaves the routine's handle in action for
 * stop(). The move must already be held by a std::shared_ptr when run() is called, since the
 * routine takes a share in it.
 */
#include "game/motion/move.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "game/motion/moves.h"

namespace {

template <typename V>
bool differs(const V& a, const V& b) {
    // The squared distance is compared, so 1e-10 stands for a change of 0.00001: an end set only
    // 0.000001 away gives 1e-12 and moves nothing.
    const V d = a - b;
    return glm::dot(d, d) >= 1e-10f;
}

}  // namespace

Velmora_Move::Velmora_Move(engine::GameObject* o) {
    obj.obj = o;
    if (!o) return;
    const engine::Transform& t = o->transform();
    obj.startPosition = obj.endPosition = t.position();
    obj.startLocalPosition = obj.endLocalPosition = t.localPosition();
    obj.startScale = obj.endScale = t.localScale();
    if (auto* rect = o->getComponent<engine::RectTransform>()) {
        VelmoraRect.rect = rect;
        VelmoraRect.startSize = VelmoraRect.endSize = rect->sizeDelta;
        VelmoraRect.startAnchMin = VelmoraRect.endAnchMin = rect->anchorMin;
        VelmoraRect.startAnchMax = VelmoraRect.endAnchMax = rect->anchorMax;
        VelmoraRect.startPivot = VelmoraRect.endPivot = rect->pivot;
        VelmoraRect.startPosition = VelmoraRect.endPosition = rect->anchoredPosition;
    }
}

std::shared_ptr<Velmora_Move> Velmora_Move::create(engine::GameObject* o) {
    return std::make_shared<Velmora_Move>(o);
}

void Velmora_Move::deriveFlags() {
    worldPos = differs(obj.startPosition, obj.endPosition);
    localPos = differs(obj.startLocalPosition, obj.endLocalPosition);
    scale = differs(obj.startScale, obj.endScale);
    anchPos = differs(VelmoraRect.startPosition, VelmoraRect.endPosition);
    anchMin = differs(VelmoraRect.startAnchMin, VelmoraRect.endAnchMin);
    anchMax = differs(VelmoraRect.startAnchMax, VelmoraRect.endAnchMax);
    pivot = differs(VelmoraRect.startPivot, VelmoraRect.endPivot);
    size = differs(VelmoraRect.startSize, VelmoraRect.endSize);
}

// The end values stay as set: an object captured at x 0, now at x 2 and with its end at 5, travels
// from 2 to 5.
void Velmora_Move::readStartValues() {
    if (engine::RectTransform* rect = VelmoraRect.rect.get()) {
        VelmoraRect.startPosition = rect->anchoredPosition;
        VelmoraRect.startAnchMax = rect->anchorMax;
        VelmoraRect.startAnchMin = rect->anchorMin;
        VelmoraRect.startPivot = rect->pivot;
        VelmoraRect.startSize = rect->sizeDelta;
    }
    if (engine::GameObject* o = obj.obj.get()) {
        obj.startPosition = o->transform().position();
        obj.startLocalPosition = o->transform().localPosition();
        obj.startScale = o->transform().localScale();
    }
}

engine::RoutineHandle Velmora_Move::run() {
    // Flags first: what moves is what the caller changed, measured against the caller's starts.
    deriveFlags();
    if (resetStartValues) readStartValues();
    std::shared_ptr<Velmora_Move> self = weak_from_this().lock();
    if (!self) {
        engine::Log::error(
            "Velmora_Move: run() needs a move held by a std::shared_ptr (Velmora_Move::create)");
        return {};
    }
    if (!Velmora_Moves::instance) {
        engine::Log::error("Velmora_Move: no Velmora_Moves in the scene; the move does not run");
        return {};
    }
    action = Velmora_Moves::instance->startMove(std::move(self));
    return action;
}

void Velmora_Move::start() {
    run();
}

void Velmora_Move::stop() {
    if (action.running()) action.stop();
}
