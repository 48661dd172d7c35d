/*
 * Turns physics trigger callbacks into events that carry the collider's scene object. An event
 * without handlers is skipped, so users switch reporting on and off through the events alone.
 */
#include "game/hole/object_detector.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"

void Velmora_ObjectDetector::onTriggerEnter(engine::Collider& other) {
    if (!onObjectTriggerEnter.empty()) onObjectTriggerEnter.invoke(&other.gameObject());
}

void Velmora_ObjectDetector::onTriggerStay(engine::Collider& other) {
    if (!onObjectTriggerStay.empty()) onObjectTriggerStay.invoke(&other.gameObject());
}

void Velmora_ObjectDetector::onTriggerExit(engine::Collider& other) {
    if (!onObjectTriggerExit.empty()) onObjectTriggerExit.invoke(&other.gameObject());
}
