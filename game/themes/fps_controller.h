#pragma once
/// Holds the game at 60 frames per second with vertical sync off.
#include "engine/core/component.h"

class Velmora_FPSController : public engine::Component {
public:
    static constexpr int HighFrameRate = 60;
    /// For an interface control; nothing in the game calls it.
    void switchToHigh();

protected:
    void start() override;
};
