/*
 * Stores a capsule's dimensions, axis and centre, and tells the base class after each change.
 */
#include "engine/physics/capsule_collider.h"

#include <cmath>

namespace engine {

void CapsuleCollider::setRadius(float radius) {
    _radius = std::fabs(radius);
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    _height = std::fabs(height);
    shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    // An axis outside 0 to 2 falls back to Y: both -1 and 3 store 1.
    _direction = axis >= 0 && axis <= 2 ? axis : 1;
    shapeChanged();
}

void CapsuleCollider::setCenter(const Vec3& center) {
    _center = center;
    shapeChanged();
}

Collider::Shape CapsuleCollider::shape() const {
    Shape s;
    s.kind = Shape::Kind::Capsule;
    s.center = _center;
    s.radius = _radius;
    s.height = _height;
    s.axis = _direction;
    return s;
}

}  // namespace engine
