/*
 * Lists the enabled cameras and converts points between world, viewport and screen pixels. Screen
 * conversions go through viewport coordinates in both directions, and a ray is built from two
 * viewport points pushed to different depths. The conversions read the transform and the Screen
 * size on each call, so a result goes stale once the object moves or the window is resized.
 */
#include "engine/render/camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/render/component_registry.h"

namespace engine {

using Registry = ComponentRegistry<Camera>;

Camera::~Camera() {
    // Removing a camera that onDisable already took out does nothing, so a destroyed camera is
    // never left in the list either way.
    Registry::remove(this);
}
void Camera::onEnable() {
    Registry::add(this);
}
void Camera::onDisable() {
    Registry::remove(this);
}
const std::vector<Camera*>& Camera::all() {
    return Registry::all();
}

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : Registry::all()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->isMainCamera) return c;
        if (!first) first = c;
    }
    return first;
}

float Camera::aspect() const {
    const int h = Screen::height();
    // A window of zero height gives a square aspect instead of a division by zero.
    return h > 0 ? float(Screen::width()) / float(h) : 1.0f;
}

Mat4 Camera::viewMatrix() const {
    const Vec3 eye = transform().position();
    const Quat r = transform().rotation();
    return glm::lookAtLH(eye, eye + r * Vec3(0, 0, 1), r * Vec3(0, 1, 0));
}

Mat4 Camera::projectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

Vec3 Camera::viewportToWorldPoint(Vec3 v) const {
    // Half the view's height at depth 1, which grows in proportion to depth. With a 60 degree
    // field of view it is about 0.577, so viewport (0.5, 1) at depth 10 lies about 5.77 units
    // above the forward axis.
    const float halfH = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float halfW = halfH * aspect();
    const Vec3 local{(v.x * 2 - 1) * halfW * v.z, (v.y * 2 - 1) * halfH * v.z, v.z};
    return transform().position() + transform().rotation() * local;
}

Vec3 Camera::worldToViewportPoint(Vec3 w) const {
    const Vec3 local = glm::inverse(transform().rotation()) * (w - transform().position());
    const float halfH = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float halfW = halfH * aspect();
    // A point in the camera's own plane has no projection, so the centre with depth 0 stands for
    // it. Points behind the camera do pass: their z is negative and their x and y come out
    // mirrored, so callers must check z.
    if (std::abs(local.z) < 1e-9f) return {0.5f, 0.5f, 0};
    return {(local.x / (local.z * halfW)) * 0.5f + 0.5f,
            (local.y / (local.z * halfH)) * 0.5f + 0.5f, local.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 w) const {
    const Vec3 v = worldToViewportPoint(w);
    return {v.x * float(Screen::width()), v.y * float(Screen::height()), v.z};
}

Vec3 Camera::screenToViewportPoint(Vec3 s) const {
    // At least 1, so that an empty window does not divide by zero.
    const float w = float(std::max(1, Screen::width())), h = float(std::max(1, Screen::height()));
    return {s.x / w, s.y / h, s.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 s) const {
    return viewportToWorldPoint(screenToViewportPoint(s));
}

Ray Camera::viewportPointToRay(Vec3 v) const {
    const Vec3 nearPoint = viewportToWorldPoint({v.x, v.y, nearClip});
    const Vec3 farPoint = viewportToWorldPoint({v.x, v.y, nearClip + 1});
    return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

Ray Camera::screenPointToRay(Vec3 s) const {
    return viewportPointToRay(screenToViewportPoint(s));
}

}  // namespace engine
