#pragma once
/// A perspective camera looking along its object's forward axis (+z), up its up axis, in the
/// left-handed world (x right, y up, z forward). Viewport coordinates run 0..1 from the bottom-left
/// of the screen; screen coordinates are pixels from the bottom-left; a depth is the distance in
/// world units in front of the camera, along its forward axis.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/ray.h"

namespace engine {

class Camera : public Component {
public:
    ~Camera() override;

    float fieldOfView = 60;  ///< vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    bool clearColor = true;     ///< false: keep what is behind (the background is not cleared)
    bool isMainCamera = false;  ///< "tagged main": preferred by Camera::main()

    /// The enabled camera marked main, else the first enabled one; null when there is none.
    static Camera* main();
    static const std::vector<Camera*>& all();

    /// Width / height of the screen (Screen::width / height).
    float aspect() const;
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const { return projectionMatrix(aspect()); }
    Mat4 projectionMatrix(float aspect) const;

    /// (x, y) viewport 0..1 and z the depth in front of the camera -> world point.
    Vec3 viewportToWorldPoint(Vec3 viewport) const;
    /// World point -> (x, y) viewport 0..1 and z its depth in front of the camera.
    Vec3 worldToViewportPoint(Vec3 world) const;
    /// World point -> (x, y) pixels from the bottom-left and z its depth.
    Vec3 worldToScreenPoint(Vec3 world) const;
    /// (x, y) pixels and z depth -> world point.
    Vec3 screenToWorldPoint(Vec3 screen) const;
    Vec3 screenToViewportPoint(Vec3 screen) const;
    /// The ray from the near plane through a pixel (z ignored).
    Ray screenPointToRay(Vec3 screen) const;
    Ray viewportPointToRay(Vec3 viewport) const;

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
