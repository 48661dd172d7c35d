/*
 * Turns the object by frame time, but takes its height from the running clock.
 */
#include "game/themes/rotate.h"

#include <cmath>
#include <numbers>

#include "engine/core/time.h"
#include "engine/core/transform.h"

void Velmora_Rotate::start() {
    startPos = transform().localPosition();
}

void Velmora_Rotate::update() {
    constexpr float pi = std::numbers::pi_v<float>;
    engine::Transform& t = transform();
    t.rotateAround(t.position(), engine::Vec3(0, 1, 0),
                   glm::degrees(pi * engine::Time::deltaTime()));
    const float lift = 0.5f * (std::sin(pi * engine::Time::realtimeSinceStartup()) + 1);
    // The lift is added to the stored start position, not the current one, so it never
    // accumulates. It is 1 at 0.5 seconds and 0 at 1.5.
    t.setLocalPosition(startPos + engine::Vec3(0, 1, 0) * lift);
}
