#pragma once
/// Paints the shared material of its object's mesh renderer with a fixed colour before its first
/// frame; every object sharing that material changes with it.
#include "engine/core/component.h"
#include "engine/core/math.h"

class Velmora_SetColor : public engine::Component {
public:
    /// Set in the scene.
    engine::Color color;

protected:
    void start() override;
};
