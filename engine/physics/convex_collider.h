#pragma once
/// The convex hull of a set of points in the object's local space (for example a mesh's
/// vertices), scaled by the world scale per axis. Needs at least four points not in one plane;
/// with fewer the collider has no shape and touches nothing.
#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class ConvexCollider : public Collider {
public:
    const std::vector<Vec3>& points() const { return _points; }
    void setPoints(std::vector<Vec3> points);

    Shape shape() const override;

private:
    std::vector<Vec3> _points;
};

}  // namespace engine
