#pragma once
/// A trigger volume that reports the scene objects passing through it: the gravity detector at
/// the hole's mouth and the fall detector below the platforms. It raises only the three
/// onObjectTrigger* events, each only when it has handlers; users arm a detector by assigning a
/// handler and disarm it by clearing the event. The reported object may be destroyed by a
/// handler.
#include "engine/core/component.h"
#include "game/common/events.h"

class Velmora_ObjectDetector : public engine::Component {
public:
    // Never raised: kept for scenes that bind them.
    Velmora_SendObject onObjectEnter;
    Velmora_SendObject onObjectStay;
    Velmora_SendObject onObjectExit;

    Velmora_SendObject onObjectTriggerEnter;
    /// Once per physics step while an object stays inside.
    Velmora_SendObject onObjectTriggerStay;
    Velmora_SendObject onObjectTriggerExit;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
};
