/*
 * Stores a sphere's radius and centre, reports each change through shapeChanged and describes the
 * sphere as a Shape on request.
 */
#include "engine/physics/sphere_collider.h"

#include <cmath>

namespace engine {

void SphereCollider::setRadius(float radius) {
    // The sign is dropped: -2 becomes 2.
    _radius = std::fabs(radius);
    shapeChanged();
}

void SphereCollider::setCenter(const Vec3& center) {
    _center = center;
    shapeChanged();
}

Collider::Shape SphereCollider::shape() const {
    Shape s;
    s.kind = Shape::Kind::Sphere;
    s.center = _center;
    s.radius = _radius;
    return s;
}

}  // namespace engine
