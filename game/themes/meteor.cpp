/*
 * Draws a random axis and speed on enabling, then turns the object a little each frame.
 */
#include "game/themes/meteor.h"

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

void Velmora_Meteor::onEnable() {
    using engine::Random;
    axis = {Random::range(-1.0f, 1.0f), Random::range(-1.0f, 1.0f), Random::range(-1.0f, 1.0f)};
    speed = Random::range(2.0f, 5.0f) * 0.1f;
}

void Velmora_Meteor::update() {
    engine::Transform& t = transform();
    // The pivot is the object's own position, so it turns without travelling.
    t.rotateAround(t.position(), axis, glm::degrees(speed * engine::Time::deltaTime()));
}
