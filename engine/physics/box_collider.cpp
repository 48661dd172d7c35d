/*
 * Keeps a box's edge lengths non-negative, tells the base class after each change, and hands out
 * the unscaled description on request.
 */
#include "engine/physics/box_collider.h"

namespace engine {

void BoxCollider::setSize(const Vec3& size) {
    _size = glm::abs(size);
    shapeChanged();
}

void BoxCollider::setCenter(const Vec3& center) {
    _center = center;
    shapeChanged();
}

Collider::Shape BoxCollider::shape() const {
    Shape s;
    s.kind = Shape::Kind::Box;
    s.center = _center;
    s.size = _size;
    return s;
}

}  // namespace engine
