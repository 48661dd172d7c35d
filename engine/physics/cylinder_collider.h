#pragma once
/// An upright cylinder along the local Y axis: `radius`, full `height`, around `center`. The
/// radius scales with the larger of the X and Z world scale components, the height with Y.
#include "engine/physics/collider.h"

namespace engine {

class CylinderCollider : public Collider {
public:
    float radius() const { return _radius; }
    void setRadius(float radius);
    float height() const { return _height; }
    void setHeight(float height);
    Vec3 center() const { return _center; }
    void setCenter(const Vec3& center);

    Shape shape() const override;

private:
    float _radius = 0.5f;
    float _height = 2;
    Vec3 _center{0};
};

}  // namespace engine
