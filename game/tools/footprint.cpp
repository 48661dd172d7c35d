/*
 * Flattens an object's solid colliders onto the ground plane and measures distances to the result.
 * The static of() goes through the colliders of the object and its children, chooses a circle or a
 * turned rectangle by shape and tilt, and stores it as a part; distanceTo and reach then only read
 * those parts. A footprint is therefore a snapshot: once the object moves, it has to be built
 * again.
 */
#include "game/tools/footprint.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"

namespace {

engine::Vec2 ground(engine::Vec3 v) {
    return {v.x, v.z};
}

float distanceToPart(const Velmora_Footprint::Part& part, engine::Vec2 p) {
    const engine::Vec2 d = p - part.centre;
    // A zero half size is what marks a circle; addCircle stores it so.
    if (part.halfSize == engine::Vec2(0)) return std::max(0.0f, glm::length(d) - part.radius);
    const float c = part.cosAngle, s = part.sinAngle;
    // Turns the offset back by the rectangle's angle into its own axes: at 90 degrees, an offset
    // of (0, 2) becomes (2, 0).
    const engine::Vec2 local(d.x * c + d.y * s, -d.x * s + d.y * c);
    // Per axis, how far the point lies beyond the side, 0 when within it. Half size (1, 0.5) and
    // local (4, 4.5) give (3, 4), so a distance of 5.
    const engine::Vec2 outside = glm::max(glm::abs(local) - part.halfSize, engine::Vec2(0));
    return glm::length(outside);
}

// A collider that is not standing upright (a toppled Kill object) is held by the circle around
// its world box: coarse, but it only has to be reached, not avoided.
void addTilted(Velmora_Footprint& f, const engine::Collider& c) {
    const engine::Bounds b = c.bounds();
    // Half the diagonal of the box seen from above, so its corners are covered too: extents 0.3
    // and 0.4 give 0.5.
    f.addCircle(ground(b.center), std::hypot(b.extents.x, b.extents.z));
}

}  // namespace

void Velmora_Footprint::addCircle(engine::Vec2 centre, float radius) {
    _parts.push_back({centre, radius, engine::Vec2(0), 0, 1, 0});
}

void Velmora_Footprint::addRectangle(engine::Vec2 centre, engine::Vec2 halfSize, float angle) {
    _parts.push_back({centre, 0, halfSize, angle, std::cos(angle), std::sin(angle)});
}

float Velmora_Footprint::distanceTo(engine::Vec2 p) const {
    // A footprint without parts stays infinitely far from everything.
    float best = std::numeric_limits<float>::infinity();
    for (const Part& part : _parts) best = std::min(best, distanceToPart(part, p));
    return best;
}

float Velmora_Footprint::reach(engine::Vec2 centre) const {
    float r = 0;
    for (const Part& part : _parts) {
        const float own =
            part.halfSize == engine::Vec2(0) ? part.radius : glm::length(part.halfSize);
        // Distance to the part's centre plus the part's own radius: enough to hold it whichever
        // way it is turned, though often more than needed.
        r = std::max(r, glm::length(part.centre - centre) + own);
    }
    return r;
}

Velmora_Footprint Velmora_Footprint::of(const engine::GameObject& object) {
    Velmora_Footprint f;
    for (const engine::Collider* c : object.getComponentsInChildren<engine::Collider>()) {
        if (c->isTrigger()) continue;
        const engine::Collider::Shape s = c->shape();
        const engine::Transform& t = c->transform();
        // A mirrored object has negative scale, which must not make sizes negative.
        const engine::Vec3 scale = glm::abs(t.lossyScale());
        const engine::Quat r = t.rotation();
        // Up to about 10 degrees of tilt counts as upright; upside down does not.
        const bool upright = (r * engine::Vec3(0, 1, 0)).y > 0.985f;
        const engine::Vec3 centre = t.position() + r * (s.center * scale);
        const engine::Vec3 right = r * engine::Vec3(1, 0, 0);
        // Measured from x towards z, the same sense in which distanceToPart turns points back.
        const float angle = std::atan2(right.z, right.x);
        using Kind = engine::Collider::Shape::Kind;
        // Tested before the tilt, since a sphere looks the same however it is turned.
        if (s.kind == Kind::Sphere) {
            f.addCircle(ground(centre), s.radius * std::max({scale.x, scale.y, scale.z}));
        } else if (!upright) {
            addTilted(f, *c);
        } else if (s.kind == Kind::Box) {
            f.addRectangle(ground(centre),
                           engine::Vec2(s.size.x * scale.x, s.size.z * scale.z) * 0.5f, angle);
        } else if ((s.kind == Kind::Cylinder || s.kind == Kind::Capsule) && s.axis == 1) {
            // Only with the axis along local y is the outline from above a circle; lying ones go
            // to the last branch.
            f.addCircle(ground(centre), s.radius * std::max(scale.x, scale.z));
        } else if (s.kind == Kind::Convex && s.points && !s.points->empty()) {
            // The points are boxed in the collider's own x and z, so the rectangle turns with the
            // object and covers at least the hull's outline.
            engine::Vec2 lo(std::numeric_limits<float>::infinity()),
                hi(-std::numeric_limits<float>::infinity());
            for (const engine::Vec3& p : *s.points) {
                lo = glm::min(lo, engine::Vec2(p.x, p.z));
                hi = glm::max(hi, engine::Vec2(p.x, p.z));
            }
            const engine::Vec2 mid = (lo + hi) * 0.5f;
            const engine::Vec3 at = t.position() + r * (engine::Vec3(mid.x, 0, mid.y) * scale);
            f.addRectangle(ground(at), (hi - lo) * 0.5f * engine::Vec2(scale.x, scale.z), angle);
        } else {
            // Whatever has no closer outline here, such as a convex shape without points.
            addTilted(f, *c);
        }
    }
    return f;
}
