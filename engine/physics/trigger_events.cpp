// Trigger overlaps after a step, from the contact manifolds (real shape overlap: a point at
// distance <= 0, not touching bounding boxes), turned into enter / stay / exit and delivered.
//
// Per pair (trigger collider, other collider), comparing this step with the last:
//   last \ now   overlapping   not
//   no           Enter         -
//   yes          Stay          Exit (only while both are still live)
// Events are collected first and delivered afterwards, each call re-checking that both colliders
// are alive, enabled and active, so a callback may destroy, deactivate or re-layer anything.
#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using physics_detail::Body;
using physics_detail::TriggerEvent;
using physics_detail::TriggerPair;
using physics_detail::TriggerPhase;

namespace {

std::uint64_t keyOf(const Collider* c) {
    return (std::uint64_t(c->slot()) << 32) | std::uint64_t(c->generation());
}

const char* nameOf(TriggerPhase phase) {
    switch (phase) {
        case TriggerPhase::Enter:
            return "onTriggerEnter";
        case TriggerPhase::Stay:
            return "onTriggerStay";
        case TriggerPhase::Exit:
            return "onTriggerExit";
    }
    return "onTrigger";
}

void call(Component& target, TriggerPhase phase, Collider& other) {
    try {
        switch (phase) {
            case TriggerPhase::Enter:
                target.onTriggerEnter(other);
                break;
            case TriggerPhase::Stay:
                target.onTriggerStay(other);
                break;
            case TriggerPhase::Exit:
                target.onTriggerExit(other);
                break;
        }
    } catch (const std::exception& e) {
        Log::error(
            fmt::format("{} of '{}': exception: {}", nameOf(phase), target.name(), e.what()));
    } catch (...) {
        Log::error(fmt::format("{} of '{}': unknown exception", nameOf(phase), target.name()));
    }
}

}  // namespace

void PhysicsWorld::Impl::collectTriggers() {
    newOverlaps.clear();
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const bool t0 = !o0->hasContactResponse();
        const bool t1 = !o1->hasContactResponse();
        if (t0 == t1) continue;  // no trigger here (or two, which never pair)
        const auto* b0 = static_cast<const Body*>(o0->getUserPointer());
        const auto* b1 = static_cast<const Body*>(o1->getUserPointer());
        if (!b0 || !b1) continue;
        const Body* other = t0 ? b1 : b0;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() > 0) continue;
            Collider* c0 = physics_detail::colliderAt(*b0, p.m_index0);
            Collider* c1 = physics_detail::colliderAt(*b1, p.m_index1);
            if (!c0 || !c1) continue;
            Collider* trigger = t0 ? c0 : c1;
            Collider* touched = t0 ? c1 : c0;
            newOverlaps.push_back({keyOf(trigger), keyOf(touched), trigger, touched});
            if (!other->compound) break;  // one shape: one collider
        }
    }
    std::sort(newOverlaps.begin(), newOverlaps.end());
    newOverlaps.erase(std::unique(newOverlaps.begin(), newOverlaps.end()), newOverlaps.end());

    events.clear();
    auto now = newOverlaps.begin();
    auto last = overlaps.begin();
    while (now != newOverlaps.end() || last != overlaps.end()) {
        if (last == overlaps.end() || (now != newOverlaps.end() && *now < *last)) {
            events.push_back({TriggerPhase::Enter, now->trigger, now->other});
            ++now;
        } else if (now == newOverlaps.end() || *last < *now) {
            events.push_back({TriggerPhase::Exit, last->trigger, last->other});
            ++last;
        } else {
            events.push_back({TriggerPhase::Stay, now->trigger, now->other});
            ++now;
            ++last;
        }
    }
    overlaps.swap(newOverlaps);
}

void PhysicsWorld::Impl::dispatchTriggers() {
    if (events.empty()) return;
    const auto list = std::move(events);
    events.clear();
    // Delivers one callback to every live component of `target`, as long as both colliders live.
    auto deliver = [this](GameObject& target, TriggerPhase phase, const Ref<Collider>& self,
                          const Ref<Collider>& other) {
        scratchComponents.clear();
        for (const auto& c : target.components()) scratchComponents.emplace_back(c.get());
        const auto targets = scratchComponents;  // callbacks may add components
        for (const Ref<Component>& ref : targets) {
            if (!physics_detail::isLive(self.get()) || !physics_detail::isLive(other.get())) return;
            Component* c = ref.get();
            if (!c || !c->isActiveAndEnabled()) continue;
            call(*c, phase, *other.get());
        }
    };
    for (const TriggerEvent& e : list) {
        Collider* trigger = e.trigger.get();
        Collider* other = e.other.get();
        if (!physics_detail::isLive(trigger) || !physics_detail::isLive(other)) continue;
        // Both sides hear of it: the trigger's object and the other's, and their bodies' objects.
        GameObject* triggerBody = nullptr;
        if (Rigidbody* r = trigger->rigidbody(); r && &r->gameObject() != &trigger->gameObject())
            triggerBody = &r->gameObject();
        GameObject* otherBody = nullptr;
        if (Rigidbody* r = other->rigidbody(); r && &r->gameObject() != &other->gameObject())
            otherBody = &r->gameObject();
        Ref<GameObject> triggerBodyRef = triggerBody, otherBodyRef = otherBody;
        Ref<GameObject> otherObject = &other->gameObject();
        deliver(trigger->gameObject(), e.phase, e.trigger, e.other);
        if (GameObject* o = triggerBodyRef.get()) deliver(*o, e.phase, e.trigger, e.other);
        if (GameObject* o = otherObject.get()) deliver(*o, e.phase, e.other, e.trigger);
        if (GameObject* o = otherBodyRef.get()) deliver(*o, e.phase, e.other, e.trigger);
    }
}

}  // namespace engine
