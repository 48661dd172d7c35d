#pragma once
/// A box: `size` (full edge lengths) around `center`, both in the object's local space.
#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vec3 size() const { return _size; }
    void setSize(const Vec3& size);
    Vec3 center() const { return _center; }
    void setCenter(const Vec3& center);

    Shape shape() const override;

private:
    Vec3 _size{1};
    Vec3 _center{0};
};

}  // namespace engine
