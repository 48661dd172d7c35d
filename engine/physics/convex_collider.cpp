/*
 * Stores the hull points and describes them by pointer, so a Shape relies on this collider staying
 * alive.
 */
#include "engine/physics/convex_collider.h"

namespace engine {

void ConvexCollider::setPoints(std::vector<Vec3> points) {
    _points = std::move(points);
    shapeChanged();
}

Collider::Shape ConvexCollider::shape() const {
    Shape s;
    s.kind = Shape::Kind::Convex;
    s.points = &_points;
    return s;
}

}  // namespace engine
