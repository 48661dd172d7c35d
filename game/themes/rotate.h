#pragma once
/// Spins its object half a turn a second about the world's up axis and bobs it between its start
/// height and one unit above, with a period of two seconds of real time.
#include "engine/core/component.h"
#include "engine/core/math.h"

class Velmora_Rotate : public engine::Component {
public:
    engine::Vec3 startPos{0};

protected:
    void start() override;
    void update() override;
};
