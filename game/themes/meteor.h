#pragma once
/// A slow tumble for floating rocks: about an axis and at a speed (0.2 to 0.5 radians a second)
/// drawn anew each time the component is enabled.
#include "engine/core/component.h"
#include "engine/core/math.h"

class Velmora_Meteor : public engine::Component {
public:
    engine::Vec3 axis{0, 1, 0};
    float speed = 0;

protected:
    void onEnable() override;
    void update() override;
};
