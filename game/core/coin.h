#pragma once
/// A coin of a bonus level; its first child is the part that is swallowed.
#include "engine/core/component.h"

class Velmora_Coin : public engine::Component {
protected:
    void start() override;
};
