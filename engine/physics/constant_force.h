#pragma once
/// Pushes the object's rigid body with a constant force and torque every fixed step: world-space
/// `force` / `torque` and `relativeForce` / `relativeTorque` in the body's own axes. Newtons and
/// newton-metres. Does nothing without a Rigidbody on the same object.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class ConstantForce : public Component {
public:
    Vec3 force{0};
    Vec3 relativeForce{0};
    Vec3 torque{0};
    Vec3 relativeTorque{0};

protected:
    void fixedUpdate() override;
};

}  // namespace engine
