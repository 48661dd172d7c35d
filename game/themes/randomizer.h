#pragma once
/// Gives its own object a random local placement before the first frame.
#include "engine/core/component.h"
#include "game/themes/random_parameters.h"

class Velmora_Randomizer : public engine::Component {
public:
    Velmora_RandomParameters data;

protected:
    void start() override;
};
