/*
 * Keeps the cylinder's dimensions, reports every change through shapeChanged() and describes the
 * current values in shape().
 */
#include "engine/physics/cylinder_collider.h"

#include <cmath>

namespace engine {

void CylinderCollider::setRadius(float radius) {
    // The sign is dropped, so -0.5 is stored as 0.5.
    _radius = std::fabs(radius);
    shapeChanged();
}

void CylinderCollider::setHeight(float height) {
    _height = std::fabs(height);
    shapeChanged();
}

void CylinderCollider::setCenter(const Vec3& center) {
    _center = center;
    shapeChanged();
}

Collider::Shape CylinderCollider::shape() const {
    Shape s;
    s.kind = Shape::Kind::Cylinder;
    s.center = _center;
    s.radius = _radius;
    s.height = _height;
    s.axis = 1;
    return s;
}

}  // namespace engine
