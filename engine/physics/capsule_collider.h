#pragma once
/// A capsule along a local axis (`direction` 0 = X, 1 = Y, 2 = Z; Y by default): `height` is the
/// full length, caps included (at least 2 × radius), around `center`. The radius scales with the
/// larger of the two other world scale components, the height with the axis's own.
#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    float radius() const { return _radius; }
    void setRadius(float radius);
    float height() const { return _height; }
    void setHeight(float height);
    int direction() const { return _direction; }
    void setDirection(int axis);
    Vec3 center() const { return _center; }
    void setCenter(const Vec3& center);

    Shape shape() const override;

private:
    float _radius = 0.5f;
    float _height = 2;
    int _direction = 1;
    Vec3 _center{0};
};

}  // namespace engine
