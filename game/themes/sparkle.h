#pragma once
/// A glint on a piece of scenery: plays its object's particle effect after a random 0 to 5 s,
/// then again 10 to 20 s later from a new random wait, so glints of different objects drift apart.
#include "engine/core/component.h"
#include "engine/core/routine.h"

class Velmora_Sparkle : public engine::Component {
protected:
    void start() override;

private:
    engine::Routine shine();
};
