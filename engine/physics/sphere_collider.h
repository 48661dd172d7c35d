#pragma once
/// A sphere of `radius` around `center` (local space); the radius scales with the largest
/// component of the world scale.
#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius() const { return _radius; }
    void setRadius(float radius);
    Vec3 center() const { return _center; }
    void setCenter(const Vec3& center);

    Shape shape() const override;

private:
    float _radius = 0.5f;
    Vec3 _center{0};
};

}  // namespace engine
